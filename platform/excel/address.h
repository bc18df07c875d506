#pragma once
// Internal: A1 addresses as the automation members take them.
#include <string>
#include <string_view>

#include "platform/workbook/cell_range.h"
#include "platform/workbook/worksheet.h"

namespace kq::excel {

// "A1", "$A$1:B2", "A:C", "1:3" (an optional "Sheet!" prefix naming `sheet` is allowed),
// within the sheet's limits; whole rows and columns span them. Raises 1004 naming `member`
// and the text when it is not one such address.
workbook::CellRange ParseAddress(std::string_view address, const workbook::Worksheet& sheet,
                                 const char* member);
// "5" or "1:200" (with or without "$"), or any address (its rows are meant).
workbook::CellRange ParseRows(std::string_view rows, const workbook::Worksheet& sheet);
// "B" or "A:C", or any address (its columns are meant).
workbook::CellRange ParseColumns(std::string_view columns, const workbook::Worksheet& sheet);
// Raises 1004 unless `limits` hold (row, column). Inline: every Cells(r, c) handle asks.
[[noreturn]] void ThrowOutsideSheet(int row, int column, const workbook::SheetLimits& limits);
inline void CheckCell(int row, int column, const workbook::SheetLimits& limits) {
  if (!limits.Holds(row, column)) ThrowOutsideSheet(row, column, limits);
}
// "$A$1:$B$2", "$1:$3", "$A:$C", "$A$1": whole rows and columns as they span `limits`.
std::string FormatAddress(const workbook::CellRange& area, const workbook::SheetLimits& limits);

}  // namespace kq::excel
