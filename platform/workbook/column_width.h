#pragma once
#include <cstdint>

#include "platform/basic/api.h"
#include "platform/workbook/cell_style.h"

namespace kq::workbook {

// Column widths. Automation speaks characters of the default font's digit "0"; files keep
// 1/256 of a character with 5 pixels of padding included. Both depend on the digit's width
// in pixels: 7 for Arial 10, the default font of a new workbook.
inline constexpr int kDigitWidthPixels = 7;
inline constexpr double kMaxColumnWidth = 255;

// The widest digit of `font` in pixels on a 96 dpi screen, as column widths are measured:
// 7 for Arial 10 and Calibri 11, 8 for 宋体 11. Without the font's hinted glyphs at hand it
// comes from the digits' advance: half the em for the fixed-pitch East Asian fonts, a
// fraction of the em for the usual Latin ones.
KQ_API int DigitWidthPixels(const Font& font);

// 8.43 characters <-> 2340 with 7-pixel digits. A width read from a file and written back
// is the width the file held: ColumnWidthToFile(ColumnWidthFromFile(w, d), d) == w, for
// widths from the padding to kMaxColumnWidth (narrower ones read 0, wider ones 255).
KQ_API uint16_t ColumnWidthToFile(double characters, int digitWidth);
KQ_API double ColumnWidthFromFile(uint16_t width256, int digitWidth);
// The width of a column without a width of its own, from the sheet's default in whole
// characters: 8 -> 8.43 with 7-pixel digits.
KQ_API double DefaultColumnWidthCharacters(uint16_t defaultCharacters, int digitWidth);

}  // namespace kq::workbook
