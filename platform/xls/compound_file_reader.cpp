/*
 * Opens an OLE2 compound file and hands out the streams directly under its root by name.
 * Construction reads the header, then the DIFAT, which locates the FAT, then the directory through
 * the FAT; each stage needs the one before. ReadStream later follows a stream's chain, through the
 * FAT for large streams or the mini FAT for small ones. Counts, sector numbers and links from the
 * file are checked before use, and each chain walk marks what it has visited so that it must end.
 */
#include "platform/xls/compound_file_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/xls/byte_order.h"
#include "platform/xls/compound_file.h"
#include "platform/xls/format_error.h"
#include "platform/xls/unicode_text.h"

namespace kq::xls {
namespace {

// Yields eight digits, highest first: 31 becomes 0x0000001F.
std::string Hex(uint32_t v) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s.push_back(kDigits[(v >> shift) & 0xF]);
  return s;
}

// Entry `i` of a FAT or DIFAT sector; a sector cut short by the file's end reads as free.
uint32_t SectorEntry(std::span<const uint8_t> sector, size_t i) {
  // A sector cut to 510 bytes still yields entry 126, which ends at byte 508; entry 127 would end
  // at 512 and reads as free.
  return 4 * i + 4 <= sector.size() ? LoadU32(sector.data() + 4 * i) : 0xFFFFFFFF;
}

// Folds ASCII letters only; other bytes, UTF-8 sequences included, must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool CompoundFileReader::HasSignature(std::span<const uint8_t> file) {
  return file.size() >= 8 && std::memcmp(file.data(), cfb::kSignature, 8) == 0;
}

bool CompoundFileReader::HasSignature(const ByteSource& file) {
  // Checked first because Read requires the whole range to lie inside the source.
  if (file.size() < 8) return false;
  uint8_t head[8];
  file.Read(0, head);
  return std::memcmp(head, cfb::kSignature, 8) == 0;
}

// file_ refers to the object held by owned_, so owned_ must be declared before file_ in the class.
// The bytes themselves are not copied and must outlive the reader.
CompoundFileReader::CompoundFileReader(std::span<const uint8_t> file)
    : owned_(std::make_unique<MemorySource>(file)), file_(*owned_) {
  ReadHeaderAndDirectory();
}

// Keeps a reference: the source must outlive the reader, as ReadStream still reads from it.
CompoundFileReader::CompoundFileReader(const ByteSource& file) : file_(file) {
  ReadHeaderAndDirectory();
}

void CompoundFileReader::ReadHeaderAndDirectory() {
  if (!HasSignature(file_)) throw FormatError("not a compound file (no OLE2 signature)");
  if (file_.size() < 512) throw FormatError("compound file header is truncated");
  uint8_t header[512];
  file_.Read(0, header);
  const uint8_t* h = header;
  uint16_t major = LoadU16(h + 26);
  uint16_t shift = LoadU16(h + 30);
  uint16_t miniShift = LoadU16(h + 32);
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
    throw FormatError("compound file has an unsupported version " + std::to_string(major) +
                      " with sector shift " + std::to_string(shift));
  if (miniShift != 6)
    throw FormatError("compound file has an unsupported mini sector shift " +
                      std::to_string(miniShift));
  sectorSize_ = 1u << shift;
  if (file_.size() <= sectorSize_) throw FormatError("compound file holds no sectors");
  // The header takes up one whole sector, and a partial last sector counts. With 512-byte sectors
  // a file of 1300 bytes has (1300 - 512 + 511) / 512 = 2 sectors, the second holding 276 bytes.
  uint64_t sectors = (file_.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_;
  // Keeps every valid sector number below the special markers, so a single comparison with
  // sectorCount_ also rejects those.
  if (sectors > cfb::kMaxRegularSector)
    throw FormatError("compound file is larger than its sector numbers can address");
  sectorCount_ = uint32_t(sectors);
  uint32_t fatSectors = LoadU32(h + 44);
  uint32_t firstDir = LoadU32(h + 48);
  miniCutoff_ = LoadU32(h + 56);
  if (miniCutoff_ != cfb::kMiniStreamCutoff) miniCutoff_ = cfb::kMiniStreamCutoff;
  firstMiniFat_ = LoadU32(h + 60);
  miniFatSectors_ = LoadU32(h + 64);
  uint32_t firstDifat = LoadU32(h + 68);
  uint32_t difatSectors = LoadU32(h + 72);
  // Bounding the claim here also bounds the memory reserved for the FAT below to roughly the size
  // of the file.
  if (fatSectors > sectorCount_)
    throw FormatError("compound file claims " + std::to_string(fatSectors) +
                      " FAT sectors but holds only " + std::to_string(sectorCount_) + " sectors");
  if (difatSectors > sectorCount_)
    throw FormatError("compound file claims " + std::to_string(difatSectors) +
                      " DIFAT sectors but holds only " + std::to_string(sectorCount_) + " sectors");

  // DIFAT: where the FAT sectors are.
  std::vector<uint32_t> fatSectorIds;
  for (size_t i = 0; i < cfb::kHeaderDifatEntries && fatSectorIds.size() < fatSectors; ++i)
    fatSectorIds.push_back(LoadU32(h + 76 + 4 * i));
  const uint32_t perSector = sectorSize_ / 4;
  std::vector<uint8_t> buffer(sectorSize_);
  std::vector<bool> seenDifat(sectorCount_, false);
  uint32_t difat = firstDifat;
  uint32_t difatRead = 0;
  // Entered only when the header's 109 entries do not suffice. For 300 FAT sectors the header
  // gives 109, the first 512-byte DIFAT sector 127 and the second the remaining 64.
  while (fatSectorIds.size() < fatSectors) {
    if (difat == cfb::kEndOfChain || difat == cfb::kFreeSector || difatRead >= difatSectors)
      throw FormatError("compound file DIFAT ends after " + std::to_string(fatSectorIds.size()) +
                        " of " + std::to_string(fatSectors) + " FAT sectors");
    if (difat >= sectorCount_)
      throw FormatError("compound file DIFAT sector " + Hex(difat) + " is outside the file");
    if (seenDifat[difat]) throw FormatError("compound file DIFAT chain loops at sector " + Hex(difat));
    seenDifat[difat] = true;
    std::span<const uint8_t> s(buffer.data(), ReadSector(difat, buffer));
    // Stops one entry early because the last one is the number of the next DIFAT sector, not of a
    // FAT sector.
    for (uint32_t i = 0; i + 1 < perSector && fatSectorIds.size() < fatSectors; ++i)
      fatSectorIds.push_back(SectorEntry(s, i));
    difat = SectorEntry(s, perSector - 1);
    ++difatRead;
  }

  // FAT. Entries past the end of the file are kept: chains that reach them fail on use.
  fat_.reserve(size_t(fatSectors) * perSector);
  // The order of the list matters: fat_[n] must describe sector n, so with 512-byte sectors the
  // list's second FAT sector covers sectors 128 to 255.
  for (uint32_t id : fatSectorIds) {
    if (id >= sectorCount_)
      throw FormatError("compound file FAT sector " + Hex(id) + " is outside the file");
    std::span<const uint8_t> s(buffer.data(), ReadSector(id, buffer));
    for (uint32_t i = 0; i < perSector; ++i) fat_.push_back(SectorEntry(s, i));
  }

  // Directory: a chain of 128-byte entries.
  std::vector<uint8_t> dirBytes = ReadChain(firstDir, UINT64_MAX, "directory");
  size_t entries = dirBytes.size() / cfb::kDirectoryEntrySize;
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* e = dirBytes.data() + i * cfb::kDirectoryEntrySize;
    DirEntry d;
    // The length is capped at the 64-byte name field, so the name cannot run into the fields after
    // it. A four-letter name is stored with length 10 and leaves 8 bytes to convert.
    uint16_t nameBytes = std::min<uint16_t>(LoadU16(e + 64), 64);
    if (nameBytes >= 2) nameBytes -= 2;  // without the NUL
    d.name = Utf16LeToUtf8({e, size_t(nameBytes & ~1u)});
    d.type = e[66];
    d.left = LoadU32(e + 68);
    d.right = LoadU32(e + 72);
    d.child = LoadU32(e + 76);
    d.start = LoadU32(e + 116);
    d.size = LoadU64(e + 120);
    if (major == 3) d.size &= 0xFFFFFFFFu;  // old writers left junk in the upper half
    dir_.push_back(std::move(d));
  }
  // Entry 0 is needed later: its child starts the tree of names, and its start and size locate the
  // mini stream.
  if (dir_.empty() || dir_[0].type != cfb::kTypeRoot)
    throw FormatError("compound file directory has no root entry");
  CollectRootChildren();
}

// Loads the mini FAT and mini stream on the first read of a small stream, so files read only
// through large streams never pay for them.
void CompoundFileReader::LoadMiniStream() const {
  if (miniLoaded_) return;
  if (miniFatSectors_ > 0 && firstMiniFat_ != cfb::kEndOfChain) {
    std::vector<uint8_t> mf = ReadChain(firstMiniFat_, UINT64_MAX, "mini FAT");
    miniFat_.resize(mf.size() / 4);
    for (size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = LoadU32(mf.data() + 4 * i);
  }
  // The mini stream is itself an ordinary chain in the FAT, described by the root entry.
  if (dir_[0].start != cfb::kEndOfChain && dir_[0].size > 0)
    miniStream_ = ReadChain(dir_[0].start, dir_[0].size, "mini stream");
  // Set last, so a load that throws is tried again on the next call.
  miniLoaded_ = true;
}

// Returns how many bytes were read, which is fewer than asked when the file ends inside the
// sector; callers decide whether that is acceptable. Bytes of `out` beyond that count keep their
// old content.
size_t CompoundFileReader::ReadSector(uint32_t sector, std::span<uint8_t> out) const {
  uint64_t begin = (uint64_t(sector) + 1) * sectorSize_;
  uint64_t end = std::min<uint64_t>(file_.size(), begin + sectorSize_);
  size_t have = begin < end ? size_t(end - begin) : 0;
  have = std::min(have, out.size());
  file_.Read(begin, out.first(have));
  return have;
}

// Follows the FAT from `start`. With a real `size` it stops once it has that many bytes and a
// chain ending earlier is an error; with UINT64_MAX the length is unknown and the end-of-chain
// marker stops it.
std::vector<uint8_t> CompoundFileReader::ReadChain(uint32_t start, uint64_t size,
                                                   const std::string& what) const {
  std::vector<uint8_t> out;
  if (size != UINT64_MAX) {
    // Must come before the reserve, which would otherwise allocate whatever the directory entry
    // claims.
    if (size > uint64_t(sectorCount_) * sectorSize_)
      throw FormatError("compound file " + what + " claims " + std::to_string(size) +
                        " bytes, more than the file holds");
    out.reserve(size_t(size));
  }
  std::vector<bool> seen(sectorCount_, false);
  uint32_t sector = start;
  while (size == UINT64_MAX || out.size() < size) {
    if (sector == cfb::kEndOfChain) {
      if (size == UINT64_MAX) break;
      throw FormatError("compound file " + what + " chain ends after " +
                        std::to_string(out.size()) + " of " + std::to_string(size) + " bytes");
    }
    if (sector >= sectorCount_)
      throw FormatError("compound file " + what + " refers to sector " + Hex(sector) +
                        " outside the file");
    if (seen[sector]) throw FormatError("compound file " + what + " chain loops at sector " + Hex(sector));
    seen[sector] = true;
    size_t take = sectorSize_;
    // The last sector is taken only in part: 5000 bytes in 512-byte sectors are nine full ones,
    // 4608 bytes, and then 392.
    if (size != UINT64_MAX) take = std::min<uint64_t>(take, size - out.size());
    size_t at = out.size();
    out.resize(at + take);
    size_t have = ReadSector(sector, std::span<uint8_t>(out).subspan(at, take));
    // Only the bytes needed have to exist, so a file that lacks just the padding after a stream's
    // end still reads.
    if (have < take)
      throw FormatError("compound file " + what + " is cut short: the file ends inside sector " +
                        Hex(sector) + ", after " + std::to_string(at + have) +
                        (size == UINT64_MAX ? std::string(" bytes")
                                            : " of its " + std::to_string(size) + " bytes"));
    // Runs after the final sector too, so even that one needs a FAT entry although its link is not
    // followed.
    if (sector >= fat_.size())
      throw FormatError("compound file " + what + " sector " + Hex(sector) + " has no FAT entry");
    sector = fat_[sector];
  }
  return out;
}

// The counterpart of ReadChain for streams below the cutoff, which also keeps the reserve under
// 4096 bytes. Sector numbers here count 64-byte pieces of the mini stream, not sectors of the
// file.
std::vector<uint8_t> CompoundFileReader::ReadMiniChain(uint32_t start, uint64_t size,
                                                       const std::string& what) const {
  LoadMiniStream();
  std::vector<uint8_t> out;
  out.reserve(size_t(size));
  // Rounded down, so every number below it has all 64 bytes and the copy stays inside miniStream_.
  const size_t miniSectors = miniStream_.size() / 64;
  std::vector<bool> seen(miniSectors, false);
  uint32_t sector = start;
  while (out.size() < size) {
    if (sector == cfb::kEndOfChain)
      throw FormatError("compound file " + what + " mini chain ends after " +
                        std::to_string(out.size()) + " of " + std::to_string(size) + " bytes");
    if (sector >= miniSectors || sector >= miniFat_.size())
      throw FormatError("compound file " + what + " refers to mini sector " + Hex(sector) +
                        " outside the mini stream");
    if (seen[sector]) throw FormatError("compound file " + what + " mini chain loops at " + Hex(sector));
    seen[sector] = true;
    // A stream of 150 bytes takes 64, 64 and then 22.
    size_t take = std::min<uint64_t>(64, size - out.size());
    out.insert(out.end(), miniStream_.begin() + size_t(sector) * 64,
               miniStream_.begin() + size_t(sector) * 64 + take);
    sector = miniFat_[sector];
  }
  return out;
}

void CompoundFileReader::CollectRootChildren() {
  // In-order walk of the root's tree of children, guarded against loops.
  std::vector<bool> seen(dir_.size(), false);
  // An explicit stack keeps a deep, one-sided tree from exhausting the call stack. Its depth is
  // limited by the number of entries, as no entry is pushed twice.
  std::vector<uint32_t> stack;
  uint32_t node = dir_[0].child;
  while (node != cfb::kNoStream || !stack.empty()) {
    while (node != cfb::kNoStream) {
      if (node >= dir_.size())
        throw FormatError("compound file directory refers to entry " + std::to_string(node) +
                          " of " + std::to_string(dir_.size()));
      if (seen[node]) throw FormatError("compound file directory loops at entry " + std::to_string(node));
      seen[node] = true;
      stack.push_back(node);
      node = dir_[node].left;
    }
    node = stack.back();
    stack.pop_back();
    // Entries of other types are left out, but their right branch is still followed. A storage is
    // listed without descending into its own children. Both vectors grow together, so index i
    // means the same entry in each.
    if (dir_[node].type == cfb::kTypeStream || dir_[node].type == cfb::kTypeStorage) {
      rootEntries_.push_back({dir_[node].name, dir_[node].type});
      rootEntryIds_.push_back(node);
    }
    node = dir_[node].right;
  }
}

// Returns nullopt when no stream has this name, and an empty vector for one that exists without
// content. Of several matches the first in tree order wins.
std::optional<std::vector<uint8_t>> CompoundFileReader::ReadStream(std::string_view name) const {
  for (size_t i = 0; i < rootEntries_.size(); ++i) {
    if (rootEntries_[i].type != cfb::kTypeStream || !EqualsIgnoringCase(rootEntries_[i].name, name))
      continue;
    const DirEntry& d = dir_[rootEntryIds_[i]];
    // Returns before the start sector is looked at, since an empty stream has no chain to follow.
    if (d.size == 0) return std::vector<uint8_t>{};
    // A stream of 4095 bytes lies in the mini stream, one of 4096 in ordinary sectors.
    if (d.size < miniCutoff_) return ReadMiniChain(d.start, d.size, "stream \"" + d.name + "\"");
    return ReadChain(d.start, d.size, "stream \"" + d.name + "\"");
  }
  return std::nullopt;
}

}  // namespace kq::xls
