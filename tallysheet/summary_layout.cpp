/*
 * Maps the one-based columns and rows of a sheet to the zero-based vectors: with five widths
 * recorded, column 5 reads index 4, while 0 and 6 raise the error.
 */
#include "tallysheet/summary_layout.h"

#include "platform/basic/runtime_error.h"

namespace kq::tallysheet {

double SummaryLayout::ColumnWidth(int32_t column) const {
  if (column < 1 || column > static_cast<int32_t>(ColumnWidths.size()))
    throw RuntimeError(ErrorNumber::kSubscript);
  return ColumnWidths[column - 1];
}

excel::StoredRowHeight SummaryLayout::RowHeight(int32_t row) const {
  if (row < 1 || row > static_cast<int32_t>(RowHeights.size()))
    throw RuntimeError(ErrorNumber::kSubscript);
  return RowHeights[row - 1];
}

}  // namespace kq::tallysheet
