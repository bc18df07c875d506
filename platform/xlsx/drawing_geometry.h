#pragma once
// Anchors between the model's cell fractions (1/1024 of a column's width, 1/256 of a row's
// height) and the package's EMU offsets, through the sheet's own column widths and row
// heights, so that a round trip gives back the same fractions.
#include <cstdint>

#include "platform/workbook/workbook.h"

namespace kq::xlsx {

inline constexpr int64_t kEmuPerPixel = 9525;
inline constexpr int64_t kEmuPerPoint = 12700;

class DrawingGeometry {
 public:
  DrawingGeometry(const workbook::Workbook& book, const workbook::Worksheet& sheet);
  int64_t ColumnEmu(int column) const;  // 1-based
  int64_t RowEmu(int row) const;
  int64_t DxToEmu(int column, uint16_t dx) const;
  int64_t DyToEmu(int row, uint16_t dy) const;
  uint16_t EmuToDx(int column, int64_t emu) const;
  uint16_t EmuToDy(int row, int64_t emu) const;

 private:
  const workbook::Worksheet& sheet_;
  int digitWidth_;
};

}  // namespace kq::xlsx
