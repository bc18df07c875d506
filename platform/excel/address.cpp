/*
 * Turns the A1 texts that automation members receive into cell ranges, and ranges back into
 * absolute addresses. ParseAddress runs the formula lexer and accepts a text only when it is
 * exactly one live reference that fits the given sheet; FromReference then puts its ends in order.
 * ParseRows and ParseColumns settle the short forms themselves and hand the rest to ParseAddress,
 * widening its result to whole rows or columns. A text that fails is quoted in the RuntimeError as
 * the caller gave it.
 */
#include "platform/excel/address.h"

#include <algorithm>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/reference_edit.h"

namespace kq::excel {
namespace {

[[noreturn]] void Bad(const char* member, std::string_view text, const std::string& why) {
  throw RuntimeError(ErrorNumber::kApplication, std::string(member) + "(\"" +
                                                    std::string(text) + "\"): " + why);
}

// "rows 1 to 65536 and columns A to IV"
std::string Grid(const workbook::SheetLimits& limits) {
  return "rows 1 to " + std::to_string(limits.rows) + " and columns A to " +
         workbook::ColumnName(limits.columns);
}

[[noreturn]] void BadRows(std::string_view rows, const workbook::SheetLimits& limits) {
  Bad("Rows", rows, "rows are 1 to " + std::to_string(limits.rows) + ".");
}

// A reference without a second point uses its first for both ends. The ends may come in either
// order, so min and max sort them: B5:A2 becomes rows 2 to 5 and columns 1 to 2.
workbook::CellRange FromReference(const workbook::Reference& ref, const workbook::SheetLimits& limits) {
  workbook::RefPoint a = ref.first, b = ref.last.value_or(ref.first);
  workbook::CellRange area;
  // Row 0 marks a reference without rows, such as A:C, and column 0 one without columns, such as
  // 1:3; the limits fill in the missing side.
  if (a.row == 0) {  // whole columns
    area = limits.WholeColumns(std::min(a.column, b.column), std::max(a.column, b.column));
  } else if (a.column == 0) {  // whole rows
    area = limits.WholeRows(std::min(a.row, b.row), std::max(a.row, b.row));
  } else {
    area = {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
            std::max(a.column, b.column)};
  }
  return area;
}

}  // namespace

void ThrowOutsideSheet(int row, int column, const workbook::SheetLimits& limits) {
  throw RuntimeError(ErrorNumber::kApplication,
                     "Cells(" + std::to_string(row) + ", " + std::to_string(column) +
                         "): rows are 1 to " + std::to_string(limits.rows) + " and columns 1 to " +
                         std::to_string(limits.columns) + " (A to " +
                         workbook::ColumnName(limits.columns) + ").");
}

workbook::CellRange ParseAddress(std::string_view address, const workbook::Worksheet& sheet,
                                 const char* member) {
  const workbook::SheetLimits& limits = sheet.limits();
  std::optional<std::vector<workbook::FormulaToken>> tokens;
  // A leading '=' leaves tokens unset, so a formula is refused below even when it holds a single
  // reference.
  if (address.empty() || address[0] != '=') tokens = workbook::TokenizeFormula(address, limits);
  if (!tokens || tokens->size() != 1 ||
      tokens->front().kind != workbook::FormulaTokenKind::Reference || tokens->front().ref.deleted)
    Bad(member, address, "not an A1 address of " + Grid(limits) + ".");
  const workbook::Reference& ref = tokens->front().ref;
  if (ref.sheet && !EqualsIgnoringAsciiCase(*ref.sheet, sheet.name()))
    Bad(member, address, "the address names another sheet.");
  return FromReference(ref, limits);
}

workbook::CellRange ParseRows(std::string_view rows, const workbook::Worksheet& sheet) {
  const workbook::SheetLimits& limits = sheet.limits();
  std::string_view t = rows;
  if (!t.empty() && t[0] == '$') t.remove_prefix(1);
  // At most seven digits: the number always fits, and reads without a copy of the text.
  auto digits = [](std::string_view d) {
    return !d.empty() && d.size() <= 7 &&
           std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  auto number = [](std::string_view d) {
    int n = 0;
    for (char c : d) n = n * 10 + (c - '0');
    return n;
  };
  // A text of digits alone is decided here: 0 and numbers of eight digits or more raise the row
  // error and never reach the lexer.
  if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (!digits(t) || number(t) < 1 || number(t) > limits.rows) BadRows(rows, limits);
    const int r = number(t);
    return limits.WholeRows(r, r);
  }
  // "5:7", the form the reports use, without the lexer.
  if (size_t colon = t.find(':'); colon != std::string_view::npos && colon > 0 && colon < 8) {
    // Only plain digits on both sides are taken here. "$5:$7" has lost its first "$" but keeps the
    // second, so it goes on to ParseAddress, which gets the untouched text.
    std::string_view a = t.substr(0, colon), b = t.substr(colon + 1);
    if (digits(a) && digits(b)) {
      const int r1 = number(a), r2 = number(b);
      if (r1 < 1 || r2 < 1 || r1 > limits.rows || r2 > limits.rows) BadRows(rows, limits);
      return limits.WholeRows(std::min(r1, r2), std::max(r1, r2));
    }
  }
  // Only the rows of the area count: "B2:C9" gives rows 2 to 9 in full width.
  workbook::CellRange area = ParseAddress(rows, sheet, "Rows");
  return limits.WholeRows(area.firstRow, area.lastRow);
}

workbook::CellRange ParseColumns(std::string_view columns, const workbook::Worksheet& sheet) {
  const workbook::SheetLimits& limits = sheet.limits();
  std::string_view t = columns;
  if (!t.empty() && t[0] == '$') t.remove_prefix(1);
  // A result of 0 means the text is no single column and sends it on to ParseAddress; "B" gives 2
  // and ends here.
  if (int c = workbook::ColumnNumber(t, limits)) return limits.WholeColumns(c, c);
  workbook::CellRange area = ParseAddress(columns, sheet, "Columns");
  return limits.WholeColumns(area.firstColumn, area.lastColumn);
}

std::string FormatAddress(const workbook::CellRange& a, const workbook::SheetLimits& limits) {
  bool wholeRows = limits.SpansAllColumns(a);
  bool wholeColumns = limits.SpansAllRows(a);
  // An area covering the whole sheet spans both ways and takes neither short form: with 65536 rows
  // and 256 columns it is written $A$1:$IV$65536.
  if (wholeRows && !wholeColumns)
    return "$" + std::to_string(a.firstRow) + ":$" + std::to_string(a.lastRow);
  if (wholeColumns && !wholeRows)
    return "$" + workbook::ColumnName(a.firstColumn) + ":$" + workbook::ColumnName(a.lastColumn);
  std::string first = "$" + workbook::ColumnName(a.firstColumn) + "$" + std::to_string(a.firstRow);
  if (a.rows() == 1 && a.columns() == 1) return first;
  return first + ":$" + workbook::ColumnName(a.lastColumn) + "$" + std::to_string(a.lastRow);
}

}  // namespace kq::excel
