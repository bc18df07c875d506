#pragma once
#include <cstdint>

#include "platform/basic/api.h"

namespace kq::workbook {

// Column widths. Automation speaks characters of the standard font's digit "0"; files keep
// 1/256 of a character with 5 pixels of padding included. The standard font here is Arial 10,
// whose digit is 7 pixels wide.
inline constexpr int kDigitWidthPixels = 7;
inline constexpr double kMaxColumnWidth = 255;

// 8.43 characters <-> 2340.
KQ_API uint16_t ColumnWidthToFile(double characters);
KQ_API double ColumnWidthFromFile(uint16_t width256);
// The width of a column without a width of its own, from the sheet's default in whole
// characters: 8 -> 8.43.
KQ_API double DefaultColumnWidthCharacters(uint16_t defaultCharacters);

}  // namespace kq::workbook
