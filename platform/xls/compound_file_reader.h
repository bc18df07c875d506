#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xls/byte_source.h"

namespace kq::xls {

// Reads streams of a compound file (versions 3 and 4), reading from the source only the
// header, the FAT, the directory and the streams asked for. Every chain is checked: a sector
// outside the file, a loop, a chain shorter than its stream or a stream cut short by the
// file's end throws FormatError naming the stream and the sector.
class CompoundFileReader {
 public:
  // REQUIRES: `file` outlives the reader. Throws FormatError for a damaged header,
  // FAT or directory.
  explicit CompoundFileReader(std::span<const uint8_t> file);
  explicit CompoundFileReader(const ByteSource& file);

  static bool HasSignature(std::span<const uint8_t> file);
  static bool HasSignature(const ByteSource& file);

  struct Entry {
    std::string name;
    uint8_t type = 0;
  };
  // Streams and storages directly inside the root storage, in directory order.
  const std::vector<Entry>& RootEntries() const { return rootEntries_; }
  // The stream of that name in the root storage, ignoring letter case; nullopt when none.
  std::optional<std::vector<uint8_t>> ReadStream(std::string_view name) const;

 private:
  struct DirEntry {
    std::string name;
    uint8_t type;
    uint32_t left, right, child;
    uint32_t start;
    uint64_t size;
  };
  void ReadHeaderAndDirectory();
  // The bytes of `sector` that the file holds: fewer than a sector at a cut end.
  size_t ReadSector(uint32_t sector, std::span<uint8_t> out) const;
  std::vector<uint8_t> ReadChain(uint32_t start, uint64_t size, const std::string& what) const;
  std::vector<uint8_t> ReadMiniChain(uint32_t start, uint64_t size, const std::string& what) const;
  void LoadMiniStream() const;
  void CollectRootChildren();

  std::unique_ptr<MemorySource> owned_;
  const ByteSource& file_;
  uint32_t sectorSize_ = 512;
  uint32_t sectorCount_ = 0;       // whole or partial sectors after the header
  uint32_t miniCutoff_ = 4096;
  uint32_t firstMiniFat_ = 0;
  uint32_t miniFatSectors_ = 0;
  std::vector<uint32_t> fat_;
  // Read on the first stream that lives in the mini stream.
  mutable bool miniLoaded_ = false;
  mutable std::vector<uint32_t> miniFat_;
  mutable std::vector<uint8_t> miniStream_;
  std::vector<DirEntry> dir_;
  std::vector<Entry> rootEntries_;
  std::vector<uint32_t> rootEntryIds_;
};

}  // namespace kq::xls
