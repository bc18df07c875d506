/*
 * Converts between UTF-8 and BIFF8 strings. The functions with a count handle only that field and
 * leave flags and characters to their NoCount partners, which callers use alone when the count is
 * stored elsewhere. Lengths are counted in UTF-16 units, so text is converted before it is
 * measured.
 */
#include "platform/xls/biff_string.h"

#include "platform/xls/format_error.h"
#include "platform/xls/unicode_text.h"

namespace kq::xls {

std::string ReadBiffStringNoCount(ByteReader& in, size_t count) {
  uint8_t flags = in.U8();
  uint16_t runs = 0;
  uint32_t ext = 0;
  if (flags & 0x08) runs = in.U16();
  if (flags & 0x04) ext = in.U32();
  std::string text = (flags & 0x01) ? Utf16LeToUtf8(in.Bytes(count * 2))
                                    : Latin1ToUtf8(in.Bytes(count));
  // Runs take four bytes each. Both blocks are dropped but still consumed, so the reader stops at
  // the next field: 2 runs and 10 phonetic bytes skip 18.
  in.Skip(size_t(runs) * 4);
  in.Skip(ext);
  return text;
}

std::string ReadBiffString(ByteReader& in, bool shortCount) {
  size_t count = shortCount ? in.U8() : in.U16();
  return ReadBiffStringNoCount(in, count);
}

void WriteBiffStringNoCount(ByteWriter& out, const std::u16string& text) {
  if (FitsLatin1(text)) {
    out.U8(0x00);
    for (char16_t c : text) out.U8(uint8_t(c));
  } else {
    out.U8(0x01);
    for (char16_t c : text) out.U16(uint16_t(c));
  }
}

void WriteBiffString(ByteWriter& out, std::string_view utf8, bool shortCount, size_t maxChars) {
  std::u16string text = Utf8ToUtf16(utf8);
  // The smaller bound wins: a maxChars of 31 holds even with a 16-bit count.
  size_t limit = std::min<size_t>(maxChars, shortCount ? 0xFF : 0xFFFF);
  if (text.size() > limit)
    throw FormatError("text of " + std::to_string(text.size()) + " characters is longer than the " +
                      std::to_string(limit) + " a file can hold: \"" + std::string(utf8.substr(0, 40)) +
                      "\"");
  if (shortCount) out.U8(uint8_t(text.size()));
  else out.U16(uint16_t(text.size()));
  WriteBiffStringNoCount(out, text);
}

}  // namespace kq::xls
