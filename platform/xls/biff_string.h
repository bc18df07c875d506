#pragma once
// BIFF8 strings: a character count (8 or 16 bits), a flags byte (0x01 UTF-16, else one
// byte a character; 0x04 phonetic data follows; 0x08 rich-text runs follow), the run
// count and phonetic size when flagged, the characters, then runs and phonetic data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xls/byte_order.h"

namespace kq::xls {

// XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count) in one record.
std::string ReadBiffString(ByteReader& in, bool shortCount = false);
// The characters and flags without the count, e.g. in NAME.
std::string ReadBiffStringNoCount(ByteReader& in, size_t count);

// Writes compressed when every character fits a byte. Throws FormatError when the text
// has more characters than the count can hold (`maxChars`).
void WriteBiffString(ByteWriter& out, std::string_view utf8, bool shortCount = false,
                     size_t maxChars = 0xFFFF);
void WriteBiffStringNoCount(ByteWriter& out, const std::u16string& text);

}  // namespace kq::xls
