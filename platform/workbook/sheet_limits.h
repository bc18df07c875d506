#pragma once
#include "platform/workbook/cell_range.h"

namespace kq::workbook {

// The last row and column a sheet may use. They belong to the workbook's file format: the
// workbook carries them and hands them to each of its sheets.
struct SheetLimits {
  int rows = 0;
  int columns = 0;

  bool Holds(int row, int column) const {
    return row >= 1 && row <= rows && column >= 1 && column <= columns;
  }
  bool Holds(const CellRange& a) const {
    return a.firstRow >= 1 && a.firstColumn >= 1 && a.lastRow <= rows && a.lastColumn <= columns;
  }
  // Rows first..last (or columns first..last) from edge to edge.
  CellRange WholeRows(int first, int last) const { return {first, 1, last, columns}; }
  CellRange WholeColumns(int first, int last) const { return {1, first, rows, last}; }
  bool SpansAllColumns(const CellRange& a) const { return a.firstColumn == 1 && a.lastColumn == columns; }
  bool SpansAllRows(const CellRange& a) const { return a.firstRow == 1 && a.lastRow == rows; }
  bool operator==(const SheetLimits&) const = default;
};

// .xls (BIFF8): rows 1..65536, columns A..IV.
inline constexpr SheetLimits kXlsLimits{65536, 256};
// .xlsx (Office Open XML): rows 1..1048576, columns A..XFD.
inline constexpr SheetLimits kXlsxLimits{1048576, 16384};

}  // namespace kq::workbook
