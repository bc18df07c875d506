/*
 * Turns cell fractions into EMU and back by first working out the size of the column or row
 * concerned. Both directions use the same size, which comes from the sheet's own entry or else its
 * default, with column widths measured in digits of the font of style 0.
 */
#include "platform/xlsx/drawing_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/workbook/column_width.h"

namespace kq::xlsx {

DrawingGeometry::DrawingGeometry(const workbook::Workbook& book, const workbook::Worksheet& sheet)
    : sheet_(sheet), digitWidth_(workbook::DigitWidthPixels(book.styles.Get(0).font)) {}

int64_t DrawingGeometry::ColumnEmu(int column) const {
  const workbook::ColumnInfo* info = sheet_.FindColumn(column);
  const double characters = info ? info->width256 / 256.0
                                 : workbook::DefaultColumnWidthCharacters(sheet_.defaultColumnWidth, digitWidth_) +
                                       5.0 / digitWidth_;
  // With 7-pixel digits, a width256 of 2340 gives (2340 + 18) / 256 * 7 = 64.5, cut to 64 pixels
  // or 609600 EMU.
  const int64_t pixels = int64_t(std::trunc((256 * characters + std::trunc(128.0 / digitWidth_)) / 256 * digitWidth_));
  return std::max<int64_t>(pixels, 1) * kEmuPerPixel;
}

int64_t DrawingGeometry::RowEmu(int row) const {
  const workbook::RowInfo* info = sheet_.FindRow(row);
  const int twips = info ? info->heightTwips : sheet_.defaultRowHeightTwips;
  return std::max<int64_t>(int64_t(twips) * kEmuPerPoint / 20, 1);
}

int64_t DrawingGeometry::DxToEmu(int column, uint16_t dx) const {
  return int64_t(std::llround(double(dx) * double(ColumnEmu(column)) / 1024));
}

int64_t DrawingGeometry::DyToEmu(int row, uint16_t dy) const {
  return int64_t(std::llround(double(dy) * double(RowEmu(row)) / 256));
}

uint16_t DrawingGeometry::EmuToDx(int column, int64_t emu) const {
  // The top is 1023, as 1024 would already be the next column's edge.
  return uint16_t(std::clamp<int64_t>(std::llround(double(emu) * 1024 / double(ColumnEmu(column))), 0, 1023));
}

uint16_t DrawingGeometry::EmuToDy(int row, int64_t emu) const {
  return uint16_t(std::clamp<int64_t>(std::llround(double(emu) * 256 / double(RowEmu(row))), 0, 255));
}

}  // namespace kq::xlsx
