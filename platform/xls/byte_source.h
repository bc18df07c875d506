#pragma once
// Where the bytes of a file come from: memory, or an open file read piece by piece so that
// only the parts a reader asks for are read.
#include <cstdint>
#include <span>
#include <string>

namespace kq::xls {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Copies bytes from `offset` into `out`. REQUIRES: offset + out.size() <= size().
  virtual void Read(uint64_t offset, std::span<uint8_t> out) const = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  void Read(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  std::span<const uint8_t> bytes_;
};

// A regular file opened for reading. Throws std::system_error with the system's error when
// it cannot be opened or read.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  uint64_t size() const override { return size_; }
  void Read(uint64_t offset, std::span<uint8_t> out) const override;

 private:
  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace kq::xls
