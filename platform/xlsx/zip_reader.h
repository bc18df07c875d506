#pragma once
// The parts of a zip package held in memory, read through libzip. Nothing from the archive
// reaches the disk: part names are only keys, and data is inflated into the caller's hands
// chunk by chunk, bounded by what the central directory declares.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kq::xlsx {

struct ZipLimits {
  size_t maxEntries = 20000;
  uint64_t maxPartBytes = uint64_t(1) << 30;    // one part inflated
  uint64_t maxTotalBytes = uint64_t(2) << 30;   // every part read, together
  // Deflate reaches about 1030:1 on zeros; real parts stay far below. A large part that
  // claims more is refused before anything is inflated.
  uint64_t maxRatio = 200;
  uint64_t ratioFloorBytes = uint64_t(8) << 20;  // parts smaller than this skip the ratio test
};

class ZipReader {
 public:
  // REQUIRES: `bytes` outlives the reader. Throws FormatError for what is no zip archive,
  // an encrypted or unknown compression, or two parts whose names differ only in case.
  explicit ZipReader(std::span<const uint8_t> bytes, ZipLimits limits = {});
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Part names are compared ignoring ASCII case, without a leading "/", "\" read as "/".
  bool Has(std::string_view name) const;
  // Hands the inflated part to `sink` in chunks; false when there is no such part. Throws
  // FormatError when the data is damaged, its CRC or size is not the declared one, or a
  // limit is passed.
  bool Read(std::string_view name, const std::function<void(std::string_view chunk)>& sink);
  // The whole part, for small parts; nullopt when absent.
  std::optional<std::string> ReadWhole(std::string_view name);
  std::vector<std::string> Names() const;  // as normalised

 private:
  struct Entry {
    uint64_t index;
    uint64_t size;
    uint64_t compressedSize;
    std::string name;
  };
  const Entry* Find(std::string_view name) const;

  ZipLimits limits_;
  struct Archive;
  std::unique_ptr<Archive> archive_;
  std::unordered_map<std::string, Entry> entries_;  // by lower-case name
  uint64_t totalRead_ = 0;
};

// "xl/worksheets/sheet1.xml" from "/xl/worksheets/Sheet1.xml" or "xl\\worksheets\\..."; the
// key parts are looked up by.
std::string PartKey(std::string_view name);

}  // namespace kq::xlsx
