/*
 * Describes rectangles of cells by their corners, with the tests and the sort key that other
 * workbook code builds on.
 */
#pragma once
#include <cstdint>

namespace kq::workbook {

// A rectangle of cells, 1-based and inclusive.
struct CellRange {
  int firstRow = 1;
  int firstColumn = 1;
  int lastRow = 1;
  int lastColumn = 1;

  // Both ends count: rows 2 to 4 are 3 rows.
  int rows() const { return lastRow - firstRow + 1; }
  int columns() const { return lastColumn - firstColumn + 1; }
  bool Contains(int row, int column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
  bool operator==(const CellRange&) const = default;
};

// One shared cell is enough; rows 1 to 3 and 4 to 6 only touch, so they do not overlap.
inline bool Overlaps(const CellRange& a, const CellRange& b) {
  return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstColumn <= b.lastColumn &&
         b.firstColumn <= a.lastColumn;
}

// Orders cells by row, then column, on any sheet.
inline uint64_t CellKey(int row, int column) {
  return (uint64_t(uint32_t(row)) << 32) | uint32_t(column);
}

// A rectangle is inside itself.
inline bool Inside(const CellRange& inner, const CellRange& outer) {
  return inner.firstRow >= outer.firstRow && inner.lastRow <= outer.lastRow &&
         inner.firstColumn >= outer.firstColumn && inner.lastColumn <= outer.lastColumn;
}

}  // namespace kq::workbook
