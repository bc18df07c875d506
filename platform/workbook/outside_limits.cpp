/*
 * Goes through the parts of a sheet in a fixed order and describes the first one that does not fit
 * the given limits; later parts are then not looked at. The sheet is only read.
 */
#include "platform/workbook/outside_limits.h"

#include <climits>

#include "platform/workbook/formula_lexer.h"

namespace kq::workbook {
namespace {

std::string CellName(int row, int column) { return ColumnName(column) + std::to_string(row); }

std::string AreaName(const CellRange& a) {
  std::string text = CellName(a.firstRow, a.firstColumn);
  // The last corner is added only for more than one cell: "B3", but "A1:IW2".
  if (a.rows() > 1 || a.columns() > 1) text += ":" + CellName(a.lastRow, a.lastColumn);
  return text;
}

template <class Ruled>
std::optional<std::string> RuledOutside(const std::vector<Ruled>& list, const SheetLimits& limits,
                                        const char* what) {
  // Serves any rule type with an `areas` list, and names the area that does not fit, not the
  // rule's first one.
  for (const Ruled& r : list)
    for (const CellRange& a : r.areas)
      if (!limits.Holds(a)) return std::string(what) + " on " + AreaName(a);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FirstOutside(const Worksheet& sheet, const SheetLimits& limits) {
  // The used range is a quick test that spares sheets that fit the walk over their cells.
  if (const std::optional<CellRange> used = sheet.UsedRange(); used && !limits.Holds(*used)) {
    std::optional<std::pair<int, int>> first;
    sheet.ForEachViewIn({1, 1, INT_MAX, INT_MAX}, [&](int row, int column, const CellView&) {
      // The walk goes on after a hit, so `!first` keeps the earliest cell visited. If none is
      // found, the checks below still run.
      if (!first && !limits.Holds(row, column)) first.emplace(row, column);
    });
    if (first) return "cell " + CellName(first->first, first->second);
  }
  for (const CellRange& m : sheet.mergedAreas)
    if (!limits.Holds(m)) return "the merged area " + AreaName(m);
  for (int b : sheet.rowBreaks)
    if (b > limits.rows) return "a manual break at row " + std::to_string(b);
  for (int b : sheet.columnBreaks)
    if (b > limits.columns) return "a manual break at column " + ColumnName(b);
  for (const Hyperlink& h : sheet.hyperlinks)
    if (!limits.Holds(h.area)) return "a link on " + AreaName(h.area);
  if (auto what = RuledOutside(sheet.validations, limits, "validation")) return what;
  if (auto what = RuledOutside(sheet.conditionalFormats, limits, "a conditional format")) return what;
  for (const Comment& c : sheet.comments)
    if (!limits.Holds(c.row, c.column)) return "a comment on " + CellName(c.row, c.column);
  for (const Picture& p : sheet.pictures) {
    const DrawingAnchor& a = p.anchor;
    // The anchor's two corner cells are tested as one area, so a picture that starts inside the
    // grid but ends beyond it is reported.
    if (!limits.Holds(CellRange{a.firstRow, a.firstColumn, a.lastRow, a.lastColumn}))
      return "a picture over " + AreaName({a.firstRow, a.firstColumn, a.lastRow, a.lastColumn});
  }
  if (sheet.autoFilter && !limits.Holds(sheet.autoFilter->area))
    return "the filter on " + AreaName(sheet.autoFilter->area);
  return std::nullopt;
}

}  // namespace kq::workbook
