#pragma once
// Excel's refusals on a protected sheet, run-time error 1004.
#include "platform/workbook/cell_range.h"
#include "platform/workbook/workbook.h"

namespace kq::excel {

// Raises 1004 when `sheet` is protected and `area` holds a locked cell (a cell's format
// decides; cells without one have the workbook's default format).
void RefuseLockedCells(const workbook::Workbook& book, const workbook::Worksheet& sheet,
                       const workbook::CellRange& area);
// Raises 1004 when `sheet` is protected: edits it allows on no cell (`what` names the edit:
// "insert rows", "delete rows", ...).
void RefuseOnProtectedSheet(const workbook::Worksheet& sheet, const char* what);

}  // namespace kq::excel
