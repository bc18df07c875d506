#pragma once
#include <string>
#include <vector>

#include "platform/basic/checked_int.h"
#include "platform/excel/range.h"
#include "template/sum_cell.h"

namespace kq::tallysheet {

// A value every output row receives, read from the record under `Name`: the column name of a
// header placeholder, or the alias (its column's letters) of a data-area expression.
struct SummaryField {
  std::string Name;
  std::string Type;  // the dictionary's FieldType of a header placeholder; not used further
  Int32 Row = 0;     // where the placeholder stood
  Int32 Column = 0;  // where every output row receives the value
  bool operator==(const SummaryField&) const = default;
};

// What the scan of a summary template found, for one export.
struct SummaryLayout {
  Int16 LastColumn = Int16(-1);  // the column before the column end mark; -1 without one
  Int16 LastRow = Int16(-1);     // the row before the row end mark; -1 without one
  Int32 BaseRow = 0;             // the model data row (base-point mark); 0 without one
  // As read, [i] for column or row i + 1: widths in characters of the standard font
  // (ColumnWidth), heights as the sheet keeps them (points, and whether the row is fitted).
  std::vector<double> ColumnWidths;
  std::vector<excel::StoredRowHeight> RowHeights;
  std::vector<Int16> OutlineLevels;  // Excel's levels, 1 for an ungrouped row, [i] for row i + 1
  std::vector<SummaryField> Fields;  // in scan order
  std::vector<common::SumCell> SumCells;
  Int16 TitleRow = 0;  // the title placeholder; both 0 without one
  Int16 TitleColumn = 0;
  std::string TitleCellText;
  std::string SelectList;  // the query's column list

  // Raise 9 "Subscript out of range" outside the recorded columns and rows.
  double ColumnWidth(int32_t column) const;
  excel::StoredRowHeight RowHeight(int32_t row) const;
};

}  // namespace kq::tallysheet
