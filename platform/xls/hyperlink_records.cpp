/*
 * Turns the data of HLINK and HLINKTOOLTIP records into the model's Hyperlink and back. Reading
 * moves one ByteReader forward in file order, so a part the model does not keep must still be read
 * to reach the next one. Writing appends to a byte vector and sets flags only for the parts that
 * follow. The model's rows and columns are 1-based, and the shift to and from the record's 0-based
 * ones is made here.
 */
#include "platform/xls/hyperlink_records.h"

#include <algorithm>
#include <cstring>

#include "platform/xls/format_error.h"
#include "platform/xls/unicode_text.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::xls {
namespace {

constexpr uint8_t kStdLink[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                  0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                     0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr uint32_t kHasMoniker = 0x01, kAbsolute = 0x02, kHasLocation = 0x08,
                   kHasDisplayName = 0x10, kHasFrame = 0x80, kMonikerAsString = 0x100;
constexpr uint32_t kMaxChars = 65536;

// Compares 16 bytes without looking at the span's size, so `id` must hold at least that many.
bool Is(std::span<const uint8_t> id, const uint8_t (&expected)[16]) {
  return std::memcmp(id.data(), expected, 16) == 0;
}

// Drops what follows the first NUL.
std::string Utf16Text(std::span<const uint8_t> bytes) {
  // Steps by whole code units, so the zero byte inside U+0100 (00 01) does not end the text.
  // Without a NUL the text runs to the last full pair, and an odd final byte is left out.
  size_t n = 0;
  while (n + 1 < bytes.size() && (bytes[n] || bytes[n + 1])) n += 2;
  return Utf16LeToUtf8(bytes.first(n));
}

std::string CountedString(ByteReader& in) {
  uint32_t chars = in.U32();
  if (chars > kMaxChars) throw FormatError(in.what() + " holds a text of " + std::to_string(chars) + " characters");
  return Utf16Text(in.Bytes(size_t(chars) * 2));
}

void PutCounted(ByteWriter& b, const std::string& text) {
  std::u16string wide = Utf8ToUtf16(text);
  // The count is in UTF-16 units with the NUL: "ab" is written as 3, then three units.
  b.U32(uint32_t(wide.size() + 1));
  for (char16_t c : wide) b.U16(c);
  b.U16(0);
}

std::string ReadMoniker(ByteReader& in) {
  auto id = in.Bytes(16);
  if (Is(id, kUrlMoniker)) {
    uint32_t length = in.U32();
    return Utf16Text(in.Bytes(length));
  }
  if (Is(id, kFileMoniker)) {
    uint16_t up = in.U16();
    uint32_t ansiLength = in.U32();
    auto ansi = in.Bytes(ansiLength);
    // These are the 24 fixed bytes; their values are not checked.
    in.Skip(2 + 2 + 20);
    std::string path;
    uint32_t rest = in.U32();
    // Zero means that only the ANSI path is present. Otherwise the UTF-16 path is preferred, with
    // its own byte count and no NUL.
    if (rest > 0) {
      uint32_t bytes = in.U32();
      in.Skip(2);
      path = Utf16LeToUtf8(in.Bytes(bytes));
    } else {
      size_t n = std::find(ansi.begin(), ansi.end(), 0) - ansi.begin();
      path = Latin1ToUtf8(ansi.first(n));
    }
    std::string target;
    // A count of 2 with "a.xls" gives "..\..\a.xls". The cap bounds the text that a damaged count
    // can build.
    for (uint16_t i = 0; i < up && i < 256; ++i) target += "..\\";
    return target + path;
  }
  throw FormatError(in.what() + " links through a moniker of a kind not kept (only web and file links)");
}

bool IsUrl(const std::string& target) {
  // A mail link has no "://", so it needs its own test, which is case-sensitive.
  return target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
}

bool IsAbsolutePath(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || path.rfind("\\\\", 0) == 0 || path.rfind("/", 0) == 0;
}

}  // namespace

workbook::Hyperlink ReadHyperlink(ByteReader& in) {
  workbook::Hyperlink link;
  link.area.firstRow = in.U16() + 1;
  link.area.lastRow = in.U16() + 1;
  link.area.firstColumn = in.U16() + 1;
  link.area.lastColumn = in.U16() + 1;
  // A 2-byte row plus 1 cannot pass 65536, the last row of an .xls sheet, so only the column needs
  // an upper limit.
  if (link.area.lastRow < link.area.firstRow || link.area.lastColumn < link.area.firstColumn ||
      link.area.lastColumn > workbook::kXlsLimits.columns)
    throw FormatError(in.what() + " covers no cells");
  in.Skip(16 + 4);
  uint32_t flags = in.U32();
  if (flags & kHasDisplayName) CountedString(in);  // the cell shows its own text
  if (flags & kHasFrame) CountedString(in);
  if (flags & kHasMoniker) link.target = flags & kMonikerAsString ? CountedString(in) : ReadMoniker(in);
  // GUID and time would come after this and stay unread.
  if (flags & kHasLocation) link.location = CountedString(in);
  return link;
}

std::string ReadHyperlinkTooltip(ByteReader& in) {
  in.Skip(2 + 8);
  return Utf16Text(in.Bytes(in.remaining()));
}

std::vector<uint8_t> EncodeHyperlink(const workbook::Hyperlink& link) {
  std::vector<uint8_t> out;
  ByteWriter b(out);
  b.U16(uint16_t(link.area.firstRow - 1));
  b.U16(uint16_t(link.area.lastRow - 1));
  b.U16(uint16_t(link.area.firstColumn - 1));
  b.U16(uint16_t(link.area.lastColumn - 1));
  b.Bytes(kStdLink);
  b.U32(2);
  uint32_t flags = 0;
  const bool url = IsUrl(link.target);
  // "..\a.xls" gets the moniker flag alone, "C:\a.xls" also the absolute one. A link with just a
  // location gets neither.
  if (!link.target.empty()) flags |= kHasMoniker | (url || IsAbsolutePath(link.target) ? kAbsolute : 0);
  if (!link.location.empty()) flags |= kHasLocation;
  b.U32(flags);
  if (url) {
    b.Bytes(kUrlMoniker);
    std::u16string wide = Utf8ToUtf16(link.target);
    b.U32(uint32_t((wide.size() + 1) * 2));
    for (char16_t c : wide) b.U16(c);
    b.U16(0);
  } else if (!link.target.empty()) {
    b.Bytes(kFileMoniker);
    std::string path = link.target;
    uint16_t up = 0;
    // Either slash counts as a step up, but ReadMoniker gives back "..\" for both.
    while (path.rfind("..\\", 0) == 0 || path.rfind("../", 0) == 0) {
      path.erase(0, 3);
      ++up;
    }
    b.U16(up);
    std::u16string wide = Utf8ToUtf16(path);
    // The ANSI form: the path's characters that fit a byte, others as '?'.
    b.U32(uint32_t(wide.size() + 1));
    for (char16_t c : wide) b.U8(c < 0x100 ? uint8_t(c) : uint8_t('?'));
    b.U8(0);
    b.U16(0xFFFF);
    b.U16(0xDEAD);
    b.Zeros(20);
    // The size of what follows: byte count (4), the 2-byte value and the path. For "a.xls" that is
    // 16, and the path's own count is 10.
    b.U32(uint32_t(4 + 2 + wide.size() * 2));
    b.U32(uint32_t(wide.size() * 2));
    b.U16(3);
    for (char16_t c : wide) b.U16(c);
  }
  if (!link.location.empty()) PutCounted(b, link.location);
  return out;
}

std::vector<uint8_t> EncodeHyperlinkTooltip(const workbook::Hyperlink& link) {
  std::vector<uint8_t> out;
  ByteWriter b(out);
  // The record's data starts by repeating its own number, which ReadHyperlinkTooltip skips along
  // with the range.
  b.U16(0x0800);
  b.U16(uint16_t(link.area.firstRow - 1));
  b.U16(uint16_t(link.area.lastRow - 1));
  b.U16(uint16_t(link.area.firstColumn - 1));
  b.U16(uint16_t(link.area.lastColumn - 1));
  for (char16_t c : Utf8ToUtf16(link.tooltip)) b.U16(c);
  b.U16(0);
  return out;
}

}  // namespace kq::xls
