#pragma once
// Text conversions between the model's UTF-8 and the file's UTF-16 / Latin-1.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kq::xls {

// Code units are little-endian byte pairs. Unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::span<const uint8_t> bytes);
// "Compressed" BIFF8 text: each byte is a code point 0..255.
std::string Latin1ToUtf8(std::span<const uint8_t> bytes);
void AppendLatin1AsUtf8(std::string& out, std::span<const uint8_t> bytes);
void AppendUtf16LeAsUtf8(std::string& out, std::span<const uint8_t> bytes);
// Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// True when every code unit is below 0x100, so the text can be stored compressed.
bool FitsLatin1(const std::u16string& text);
// Where the UTF-16 code unit `index` of `utf8` starts, as a byte offset into it; its size
// for an index at or past the end. REQUIRES: valid UTF-8, as the readers above make it.
size_t Utf8OffsetOfUnit(std::string_view utf8, size_t index);

}  // namespace kq::xls
