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

workbook::CellRange FromReference(const workbook::Reference& ref) {
  workbook::RefPoint a = ref.first, b = ref.last.value_or(ref.first);
  workbook::CellRange area;
  if (a.row == 0) {  // whole columns
    area = {1, std::min(a.column, b.column), workbook::kMaxRows, std::max(a.column, b.column)};
  } else if (a.column == 0) {  // whole rows
    area = {std::min(a.row, b.row), 1, std::max(a.row, b.row), workbook::kMaxColumns};
  } else {
    area = {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
            std::max(a.column, b.column)};
  }
  return area;
}

}  // namespace

void ThrowOutsideSheet(int row, int column) {
  throw RuntimeError(ErrorNumber::kApplication,
                     "Cells(" + std::to_string(row) + ", " + std::to_string(column) +
                         "): rows are 1 to " + std::to_string(workbook::kMaxRows) +
                         " and columns 1 to " + std::to_string(workbook::kMaxColumns) +
                         " (A to IV).");
}

workbook::CellRange ParseAddress(std::string_view address, const std::string& sheet,
                                 const char* member) {
  std::optional<std::vector<workbook::FormulaToken>> tokens;
  if (address.empty() || address[0] != '=') tokens = workbook::TokenizeFormula(address);
  if (!tokens || tokens->size() != 1 ||
      tokens->front().kind != workbook::FormulaTokenKind::Reference || tokens->front().ref.deleted)
    Bad(member, address, "not an A1 address of rows 1 to 65536 and columns A to IV.");
  const workbook::Reference& ref = tokens->front().ref;
  if (ref.sheet && !EqualsIgnoringAsciiCase(*ref.sheet, sheet))
    Bad(member, address, "the address names another sheet.");
  return FromReference(ref);
}

workbook::CellRange ParseRows(std::string_view rows, const std::string& sheet) {
  std::string_view t = rows;
  if (!t.empty() && t[0] == '$') t.remove_prefix(1);
  // At most five digits: the number always fits, and reads without a copy of the text.
  auto digits = [](std::string_view d) {
    return !d.empty() && d.size() <= 5 &&
           std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  auto number = [](std::string_view d) {
    int n = 0;
    for (char c : d) n = n * 10 + (c - '0');
    return n;
  };
  if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (!digits(t) || number(t) < 1 || number(t) > workbook::kMaxRows)
      Bad("Rows", rows, "rows are 1 to 65536.");
    const int r = number(t);
    return {r, 1, r, workbook::kMaxColumns};
  }
  // "5:7", the form the reports use, without the lexer.
  if (size_t colon = t.find(':'); colon != std::string_view::npos && colon > 0 && colon < 6) {
    std::string_view a = t.substr(0, colon), b = t.substr(colon + 1);
    if (digits(a) && digits(b)) {
      const int r1 = number(a), r2 = number(b);
      if (r1 < 1 || r2 < 1 || r1 > workbook::kMaxRows || r2 > workbook::kMaxRows)
        Bad("Rows", rows, "rows are 1 to 65536.");
      return {std::min(r1, r2), 1, std::max(r1, r2), workbook::kMaxColumns};
    }
  }
  workbook::CellRange area = ParseAddress(rows, sheet, "Rows");
  return {area.firstRow, 1, area.lastRow, workbook::kMaxColumns};
}

workbook::CellRange ParseColumns(std::string_view columns, const std::string& sheet) {
  std::string_view t = columns;
  if (!t.empty() && t[0] == '$') t.remove_prefix(1);
  if (int c = workbook::ColumnNumber(t)) return {1, c, workbook::kMaxRows, c};
  workbook::CellRange area = ParseAddress(columns, sheet, "Columns");
  return {1, area.firstColumn, workbook::kMaxRows, area.lastColumn};
}

std::string FormatAddress(const workbook::CellRange& a) {
  bool wholeRows = a.firstColumn == 1 && a.lastColumn == workbook::kMaxColumns;
  bool wholeColumns = a.firstRow == 1 && a.lastRow == workbook::kMaxRows;
  if (wholeRows && !wholeColumns)
    return "$" + std::to_string(a.firstRow) + ":$" + std::to_string(a.lastRow);
  if (wholeColumns && !wholeRows)
    return "$" + workbook::ColumnName(a.firstColumn) + ":$" + workbook::ColumnName(a.lastColumn);
  std::string first = "$" + workbook::ColumnName(a.firstColumn) + "$" + std::to_string(a.firstRow);
  if (a.rows() == 1 && a.columns() == 1) return first;
  return first + ":$" + workbook::ColumnName(a.lastColumn) + "$" + std::to_string(a.lastRow);
}

}  // namespace kq::excel
