#pragma once
#include <cstdint>

namespace kq::workbook {

enum class AnchorBehaviour : uint8_t {
  MoveAndSize = 0,  // follows its cells, stretching with rows inserted inside it
  Move = 2,         // moves with its top-left cell, keeps its size
  Absolute = 3,     // stays where it is
};

// Where a drawn object lies: from a point in one cell to a point in another. Rows and
// columns are 1-based; offsets are in 1/1024 of the column's width and 1/256 of the row's
// height, as the file keeps them.
struct DrawingAnchor {
  int firstRow = 1, firstColumn = 1;
  uint16_t firstDx = 0, firstDy = 0;
  int lastRow = 1, lastColumn = 1;
  uint16_t lastDx = 0, lastDy = 0;
  AnchorBehaviour behaviour = AnchorBehaviour::MoveAndSize;
  bool operator==(const DrawingAnchor&) const = default;
};

}  // namespace kq::workbook
