/*
 * Lays a set of streams out as a compound file in two passes. The first sorts the names, builds
 * the directory tree and hands out sector numbers by growing one FAT vector. The second fills the
 * header and the tail and lists the pieces in the very order in which the numbers were handed out,
 * since a sector's number is nothing but its place in the file. Big streams are only pointed at,
 * while small ones are copied into the mini stream. The joined form builds the same image and
 * concatenates its pieces.
 */
#include "platform/xls/compound_file_writer.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/xls/byte_order.h"
#include "platform/xls/format_error.h"
#include "platform/xls/unicode_text.h"

namespace kq::xls {
namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kPerFatSector = kSector / 4;

// Folds ASCII letters only, so names that differ in the case of an accented letter count as
// different.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// The directory's order of siblings: shorter names first, then code units upper-cased.
bool CfbLess(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = Upper(a[i]), y = Upper(b[i]);
    if (x != y) return x < y;
  }
  return false;
}

uint32_t SectorsFor(size_t bytes) { return uint32_t((bytes + kSector - 1) / kSector); }

struct DirRecord {
  std::u16string name;
  uint8_t type = 0;
  uint32_t left = cfb::kNoStream, right = cfb::kNoStream, child = cfb::kNoStream;
  uint32_t start = cfb::kEndOfChain;
  uint64_t size = 0;
};

void EncodeDirEntry(uint8_t* e, const DirRecord& d) {
  std::memset(e, 0, cfb::kDirectoryEntrySize);
  for (size_t i = 0; i < d.name.size(); ++i) StoreU16(e + 2 * i, d.name[i]);
  // The length is in bytes and counts the closing zero that memset left: a name of 4 units stores
  // 10. An unused entry stores 0.
  StoreU16(e + 64, d.type == 0 ? 0 : uint16_t((d.name.size() + 1) * 2));
  e[66] = d.type;
  e[67] = 1;  // black
  StoreU32(e + 68, d.left);
  StoreU32(e + 72, d.right);
  StoreU32(e + 76, d.child);
  StoreU32(e + 116, d.start);
  StoreU64(e + 120, d.size);
}

}  // namespace

std::vector<uint8_t> WriteCompoundFile(const std::vector<CompoundStream>& streams) {
  std::vector<CompoundStreamParts> parts;
  parts.reserve(streams.size());
  for (const CompoundStream& s : streams) parts.push_back({s.name, {s.bytes}});
  return CompoundFileImage(parts).Join();
}

std::vector<uint8_t> CompoundFileImage::Join() const {
  size_t size = 0;
  for (const auto& piece : pieces_) size += piece.size();
  std::vector<uint8_t> out;
  out.reserve(size);
  for (const auto& piece : pieces_) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

CompoundFileImage::CompoundFileImage(const std::vector<CompoundStreamParts>& streams) {
  std::vector<size_t> sizes(streams.size());
  for (size_t i = 0; i < streams.size(); ++i)
    for (const auto& part : streams[i].parts) sizes[i] += part.size();
  auto copy = [&](size_t stream, uint8_t* to) {
    for (const auto& part : streams[stream].parts) {
      if (part.empty()) continue;
      std::memcpy(to, part.data(), part.size());
      to += part.size();
    }
  };
  std::vector<size_t> order(streams.size());
  std::vector<std::u16string> names(streams.size());
  for (size_t i = 0; i < streams.size(); ++i) {
    order[i] = i;
    names[i] = Utf8ToUtf16(streams[i].name);
    // The limit is in UTF-16 units, so a character outside the basic plane counts twice; 31 units
    // and the closing zero fill the 64 bytes before the length field.
    if (names[i].empty() || names[i].size() > 31)
      throw FormatError("compound file stream name \"" + streams[i].name +
                        "\" must have 1 to 31 characters");
  }
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return CfbLess(names[a], names[b]); });
  // Sorting has put equal names side by side, and CfbLess is false both ways for them, so a
  // neighbour that is not less is a duplicate.
  for (size_t i = 1; i < order.size(); ++i)
    if (!CfbLess(names[order[i - 1]], names[order[i]]))
      throw FormatError("compound file has two streams named \"" + streams[order[i]].name + "\"");

  // Directory records: root first, then the streams in sibling order.
  std::vector<DirRecord> dir(1 + streams.size());
  dir[0].name = u"Root Entry";
  dir[0].type = cfb::kTypeRoot;
  for (size_t k = 0; k < order.size(); ++k) {
    dir[1 + k].name = names[order[k]];
    dir[1 + k].type = cfb::kTypeStream;
    dir[1 + k].size = sizes[order[k]];
  }
  // A balanced tree of siblings; every node black keeps readers' checks satisfied.
  std::function<uint32_t(size_t, size_t)> build = [&](size_t lo, size_t hi) -> uint32_t {
    if (lo >= hi) return cfb::kNoStream;
    // With three streams the middle one, record 2, becomes the root's child, with record 1 on its
    // left and record 3 on its right.
    size_t mid = lo + (hi - lo) / 2;
    dir[1 + mid].left = build(lo, mid);
    dir[1 + mid].right = build(mid + 1, hi);
    return uint32_t(1 + mid);
  };
  dir[0].child = build(0, order.size());

  // Sector plan: big streams, mini stream, mini FAT, directory, then FAT and DIFAT.
  std::vector<uint32_t> fat;
  auto chain = [&](uint32_t count) -> uint32_t {
    if (count == 0) return cfb::kEndOfChain;
    uint32_t first = uint32_t(fat.size());
    // Each entry holds the number of the next sector: three sectors added to an empty FAT give 1,
    // 2, end of chain, and the call returns 0.
    for (uint32_t i = 0; i < count; ++i) fat.push_back(i + 1 == count ? cfb::kEndOfChain : first + i + 1);
    return first;
  };
  std::vector<uint8_t> mini;
  std::vector<uint32_t> miniFat;
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t size = sizes[order[k]];
    if (size == 0) continue;
    if (size >= cfb::kMiniStreamCutoff) {
      dir[1 + k].start = chain(SectorsFor(size));
    } else {
      uint32_t count = uint32_t((size + 63) / 64);
      uint32_t first = uint32_t(miniFat.size());
      for (uint32_t i = 0; i < count; ++i)
        miniFat.push_back(i + 1 == count ? cfb::kEndOfChain : first + i + 1);
      dir[1 + k].start = first;
      const size_t at = mini.size();
      // Growing to whole 64-byte mini sectors keeps mini sector n at byte 64n: a 100-byte stream
      // takes two, the last 28 bytes zero.
      mini.resize(size_t(miniFat.size()) * 64, 0);
      copy(order[k], mini.data() + at);
    }
  }
  // The big streams fill the first sectors; the image's own sectors follow.
  const uint32_t streamSectors = uint32_t(fat.size());
  dir[0].start = chain(SectorsFor(mini.size()));
  dir[0].size = mini.size();
  if (mini.empty()) dir[0].start = cfb::kEndOfChain;
  uint32_t miniFatSectors = SectorsFor(miniFat.size() * 4);
  uint32_t firstMiniFat = chain(miniFatSectors);
  uint32_t dirSectors = SectorsFor(dir.size() * cfb::kDirectoryEntrySize);
  uint32_t firstDir = chain(dirSectors);

  uint32_t used = uint32_t(fat.size());
  uint32_t fatSectors = 0, difatSectors = 0;
  // The FAT also has to map its own sectors and those of the DIFAT, so the counts are repeated
  // until they settle: 128 used sectors ask for 1 FAT sector, the total of 129 then asks for 2,
  // and 130 still fits in 2.
  for (;;) {
    uint32_t total = used + fatSectors + difatSectors;
    uint32_t needFat = (total + kPerFatSector - 1) / kPerFatSector;
    uint32_t needDifat =
        needFat > cfb::kHeaderDifatEntries ? (needFat - cfb::kHeaderDifatEntries + 126) / 127 : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat;
    difatSectors = needDifat;
  }
  uint32_t firstFat = used;
  for (uint32_t i = 0; i < fatSectors; ++i) fat.push_back(cfb::kFatSector);
  uint32_t firstDifat = uint32_t(fat.size());
  for (uint32_t i = 0; i < difatSectors; ++i) fat.push_back(cfb::kDifatSector);
  uint32_t totalSectors = uint32_t(fat.size());
  // The total is taken before this, because the free entries only fill up the last FAT sector and
  // stand for no sector in the file.
  fat.resize(size_t(fatSectors) * kPerFatSector, cfb::kFreeSector);

  // Both buffers get their final size here; pieces_ will point into them, so later steps write in
  // place and must not resize.
  header_.assign(kSector, 0);
  tail_.assign(size_t(totalSectors - streamSectors) * kSector, 0);
  uint8_t* h = header_.data();
  std::memcpy(h, cfb::kSignature, 8);
  StoreU16(h + 24, 0x003E);
  StoreU16(h + 26, 3);
  StoreU16(h + 28, 0xFFFE);
  StoreU16(h + 30, 9);
  StoreU16(h + 32, 6);
  StoreU32(h + 44, fatSectors);
  StoreU32(h + 48, firstDir);
  StoreU32(h + 56, cfb::kMiniStreamCutoff);
  StoreU32(h + 60, miniFatSectors ? firstMiniFat : cfb::kEndOfChain);
  StoreU32(h + 64, miniFatSectors);
  StoreU32(h + 68, difatSectors ? firstDifat : cfb::kEndOfChain);
  StoreU32(h + 72, difatSectors);
  for (uint32_t i = 0; i < cfb::kHeaderDifatEntries; ++i)
    StoreU32(h + 76 + 4 * i, i < fatSectors ? firstFat + i : cfb::kFreeSector);

  // Static, since the padding pieces still point here after the constructor returns.
  static constexpr uint8_t kZeros[kSector] = {};
  pieces_.push_back(header_);
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t size = sizes[order[k]];
    if (size < cfb::kMiniStreamCutoff) continue;
    for (const auto& part : streams[order[k]].parts)
      if (!part.empty()) pieces_.push_back(part);
    // A 5000-byte stream leaves 392 bytes in its tenth sector and gets 120 zeros.
    if (size % kSector) pieces_.push_back(std::span<const uint8_t>(kZeros, kSector - size % kSector));
  }
  pieces_.push_back(tail_);
  // The tail starts at the first sector after the big streams, so their count is taken off.
  auto at = [&](uint32_t sector) { return tail_.data() + size_t(sector - streamSectors) * kSector; };
  if (!mini.empty()) std::memcpy(at(dir[0].start), mini.data(), mini.size());
  if (miniFatSectors) {
    std::vector<uint32_t> padded = miniFat;
    // Unused slots must read as free; a zero would be a link to mini sector 0.
    padded.resize(size_t(miniFatSectors) * kPerFatSector, cfb::kFreeSector);
    for (size_t i = 0; i < padded.size(); ++i) StoreU32(at(firstMiniFat) + 4 * i, padded[i]);
  }
  // Slots past the last record are encoded too, so that their links read as no stream instead of
  // record 0.
  for (uint32_t i = 0; i < dirSectors * 4; ++i) {
    DirRecord empty;
    EncodeDirEntry(at(firstDir) + i * cfb::kDirectoryEntrySize, i < dir.size() ? dir[i] : empty);
  }
  for (size_t i = 0; i < fat.size(); ++i) StoreU32(at(firstFat) + 4 * i, fat[i]);
  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  for (uint32_t d = 0; d < difatSectors; ++d) {
    uint8_t* s = at(firstDifat + d);
    for (uint32_t i = 0; i < 127; ++i) {
      uint32_t index = uint32_t(cfb::kHeaderDifatEntries) + d * 127 + i;
      StoreU32(s + 4 * i, index < fatSectors ? firstFat + index : cfb::kFreeSector);
    }
    StoreU32(s + 508, d + 1 < difatSectors ? firstDifat + d + 1 : cfb::kEndOfChain);
  }
}

}  // namespace kq::xls
