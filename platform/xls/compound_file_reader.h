#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kq::xls {

// Reads streams of a compound file held in memory (versions 3 and 4). Every chain is
// checked: a sector outside the file, a loop or a chain shorter than its stream throws
// FormatError naming the stream and the sector.
class CompoundFileReader {
 public:
  // REQUIRES: `file` outlives the reader. Throws FormatError for a damaged header,
  // FAT or directory.
  explicit CompoundFileReader(std::span<const uint8_t> file);

  static bool HasSignature(std::span<const uint8_t> file);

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
  std::span<const uint8_t> Sector(uint32_t sector) const;
  std::vector<uint8_t> ReadChain(uint32_t start, uint64_t size, const std::string& what) const;
  std::vector<uint8_t> ReadMiniChain(uint32_t start, uint64_t size, const std::string& what) const;
  void CollectRootChildren();

  std::span<const uint8_t> file_;
  uint32_t sectorSize_ = 512;
  uint32_t sectorCount_ = 0;       // whole or partial sectors after the header
  uint32_t miniCutoff_ = 4096;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<uint8_t> miniStream_;
  std::vector<DirEntry> dir_;
  std::vector<Entry> rootEntries_;
  std::vector<uint32_t> rootEntryIds_;
};

}  // namespace kq::xls
