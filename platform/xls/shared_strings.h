#pragma once
// The shared string table (SST): total and unique counts, then the strings. A string's
// header and first character never straddle a record; when its characters go on in a
// CONTINUE record, that record starts with a fresh flags byte (0x01 for UTF-16), and the
// two parts may differ in width. Rich-text runs (4 bytes each: first character, font) and
// phonetic data continue without one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xls/record_reader.h"

namespace kq::xls {

// A formatting run as the file keeps it: from UTF-16 character `first` on, the text is in
// FONT record `font` (an index as XF records use it, 4 skipped).
struct FileRun {
  uint16_t first = 0;
  uint16_t font = 0;
  bool operator==(const FileRun&) const = default;
};

struct SharedString {
  std::string text;
  std::vector<FileRun> runs;  // ascending; empty for a text in the cell's font
  bool operator==(const SharedString&) const = default;
};

// Reads an SST record with its CONTINUE boundaries. Throws FormatError when truncated.
std::vector<SharedString> ReadSharedStrings(const Record& sst);

// The most characters a cell's text or a formula's text result may have.
inline constexpr size_t kMaxCellChars = 32767;

// The text of a STRING record (a formula's text result), which continues by the same rules.
std::string ReadStringRecord(const Record& r);
// A STRING record's data: the first piece as STRING, the rest as CONTINUE. Throws
// FormatError for a text longer than kMaxCellChars.
std::vector<std::vector<uint8_t>> StringRecordPieces(std::string_view utf8);

// Builds SST and EXTSST records for `strings`, placed at `streamOffset` of the stream.
// A run is never split between two records.
class SharedStringsWriter {
 public:
  explicit SharedStringsWriter(const std::vector<SharedString>& strings, uint32_t totalUses);
  // The SST record's pieces: the first as SST, the rest as CONTINUE.
  const std::vector<std::vector<uint8_t>>& pieces() const { return pieces_; }
  // EXTSST data for the SST written at `streamOffset`.
  std::vector<uint8_t> ExtSst(size_t streamOffset) const;

 private:
  struct Bucket {
    size_t piece;
    size_t offsetInPiece;
  };
  std::vector<std::vector<uint8_t>> pieces_;
  std::vector<Bucket> buckets_;
  uint16_t bucketSize_ = 8;
};

}  // namespace kq::xls
