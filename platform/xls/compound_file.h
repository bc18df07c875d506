#pragma once
// Layout of the OLE2 compound file (CFB).
//
// Header (512 bytes): signature D0 CF 11 E0 A1 B1 1A E1, CLSID (16), minor version (2),
// major version (2: 3 or 4), byte order (2), sector shift (2: 9 or 12), mini sector shift
// (2: 6), reserved (6), directory sector count (4), FAT sector count (4), first directory
// sector (4), transaction signature (4), mini stream cutoff (4: 4096), first mini FAT sector
// (4), mini FAT sector count (4), first DIFAT sector (4), DIFAT sector count (4), then 109
// DIFAT entries (4 each). Sector n starts at (n + 1) << sector shift.
// Directory entries: 128 bytes: UTF-16 name (64), name length in bytes with the NUL (2),
// type (1), colour (1), left, right, child (4 each), CLSID (16), state (4), times (16),
// start sector (4), size (8).
#include <cstdint>
#include <string>
#include <vector>

namespace kq::xls::cfb {

inline constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;
inline constexpr uint32_t kMiniStreamCutoff = 4096;
inline constexpr size_t kHeaderDifatEntries = 109;
inline constexpr size_t kDirectoryEntrySize = 128;
inline constexpr uint8_t kTypeStorage = 1;
inline constexpr uint8_t kTypeStream = 2;
inline constexpr uint8_t kTypeRoot = 5;

}  // namespace kq::xls::cfb

namespace kq::xls {

// A named stream directly inside the root storage.
struct CompoundStream {
  std::string name;
  std::vector<uint8_t> bytes;
};

}  // namespace kq::xls
