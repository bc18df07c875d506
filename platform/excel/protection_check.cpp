/*
 * Turns a sheet's protection into run-time errors, either for locked cells in an area or for an
 * edit the protected sheet allows nowhere. Both checks only read the model, so callers can run
 * them before their first change and a refusal leaves the sheet as it was.
 */
#include "platform/excel/protection_check.h"

#include <algorithm>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"

namespace kq::excel {
namespace {

constexpr const char* kReadOnly =
    "The cell or chart you are trying to change is protected and therefore read-only.";

[[noreturn]] void Refuse(const workbook::Worksheet& sheet, const std::string& what) {
  throw RuntimeError(ErrorNumber::kApplication,
                     std::string(kReadOnly) + " (sheet \"" + sheet.name() + "\" is protected: " + what + ")");
}

}  // namespace

void RefuseLockedCells(const workbook::Workbook& book, const workbook::Worksheet& sheet,
                       const workbook::CellRange& area) {
  if (!sheet.protection.enabled) return;
  const bool defaultLocked = book.styles.Get(0).protection.locked;
  // Whole rows and columns: the cells not stored have the default format.
  if (defaultLocked && (area.rows() > 1 || area.columns() > 1)) {
    // Cells not stored count as locked here, so too few stored cells settles the matter without
    // visiting any: A1:B3 has 6 cells, and with 5 stored it is refused.
    size_t stored = 0;
    for (int r = area.firstRow; r <= area.lastRow && r <= sheet.limits().rows; ++r)
      stored += sheet.CellCountInRow(r, area.firstColumn, area.lastColumn);
    // Multiplied as size_t, because the cells of a whole sheet (1048576 rows by 16384 columns)
    // overflow an int.
    if (stored < size_t(area.rows()) * size_t(area.columns()))
      Refuse(sheet, "the range " + workbook::ColumnName(area.firstColumn) + std::to_string(area.firstRow) +
                        ":" + workbook::ColumnName(area.lastColumn) + std::to_string(area.lastRow) +
                        " holds locked cells");
  }
  for (int r = area.firstRow; r <= area.lastRow; ++r)
    for (int c = area.firstColumn; c <= area.lastColumn; ++c)
      if (book.styles.Get(sheet.StyleAt(r, c)).protection.locked)
        Refuse(sheet, "cell " + workbook::ColumnName(c) + std::to_string(r) + " is locked");
}

void RefuseOnProtectedSheet(const workbook::Worksheet& sheet, const char* what) {
  if (sheet.protection.enabled) Refuse(sheet, std::string("it does not allow to ") + what);
}

}  // namespace kq::excel
