#pragma once
// Internal: A1 addresses as the automation members take them.
#include <string>
#include <string_view>

#include "platform/workbook/cell_range.h"

namespace kq::excel {

// "A1", "$A$1:B2", "A:C", "1:3" (an optional "Sheet!" prefix naming `sheet` is allowed).
// Raises 1004 naming `member` and the text when it is not one such address.
workbook::CellRange ParseAddress(std::string_view address, const std::string& sheet,
                                 const char* member);
// "5" or "1:200" (with or without "$"), or any address (its rows are meant).
workbook::CellRange ParseRows(std::string_view rows, const std::string& sheet);
// "B" or "A:C", or any address (its columns are meant).
workbook::CellRange ParseColumns(std::string_view columns, const std::string& sheet);
// Raises 1004 unless 1 <= row <= kMaxRows and 1 <= column <= kMaxColumns. Inline: every
// Cells(r, c) handle asks.
[[noreturn]] void ThrowOutsideSheet(int row, int column);
inline void CheckCell(int row, int column) {
  if (row < 1 || row > workbook::kMaxRows || column < 1 || column > workbook::kMaxColumns)
    ThrowOutsideSheet(row, column);
}
// "$A$1:$B$2", "$1:$3", "$A:$C", "$A$1".
std::string FormatAddress(const workbook::CellRange& area);

}  // namespace kq::excel
