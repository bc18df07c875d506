/*
 * Walks two workbooks side by side with mostly non-fatal checks, so one run can report many
 * differences. The workbook comparison matches the book-wide fields, calculates the formulas of
 * the first book once, then goes sheet by sheet through cells, rows, columns and settings. A cell
 * found in both books goes to the value check together with its calculated result. The order of
 * the arguments matters: only the first book is calculated, and the second is expected to hold
 * those results, as a book read back does.
 */
#pragma once
// Compares two workbooks part by part, styles by their content, so a failure names the part.
#include <gtest/gtest.h>

#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/workbook.h"

namespace kq::xls::testing {

// `result` is what a's formula is saved with (nullptr for other cells), `uncalculated` what a
// formula not calculated here reads back with (the format's choice). Formulas that read the
// clock need it fixed (SetClock) for their results to compare.
inline void ExpectSameCellValue(const workbook::CellValue& a, const workbook::CellValue& b,
                                const workbook::FormulaResult* result, const std::string& where,
                                const workbook::FormulaResult& uncalculated = std::string()) {
  // get_if gives null for another alternative, so a formula against a plain value falls through to
  // the whole-value check at the end and fails there.
  const auto* fa = std::get_if<workbook::Formula>(&a);
  const auto* fb = std::get_if<workbook::Formula>(&b);
  if (fa && fb) {
    EXPECT_EQ(fa->text, fb->text) << where;
    // Saved with its calculated result, or with an empty text when it was not calculated.
    ASSERT_NE(result, nullptr) << where;
    // The empty alternative means the formula was not calculated. a's own cached value is left out
    // of the comparison, as it may be stale.
    if (std::holds_alternative<std::monostate>(*result)) {
      EXPECT_EQ(fb->cached, uncalculated) << where;
    } else {
      EXPECT_EQ(fb->cached, *result) << where;
    }
    return;
  }
  EXPECT_EQ(a, b) << where;
}

inline void ExpectSameWorkbook(const workbook::Workbook& a, const workbook::Workbook& b,
                               const workbook::FormulaResult& uncalculated = std::string()) {
  // Fatal, because the loop below uses a's sheet indexes on b.
  ASSERT_EQ(a.SheetCount(), b.SheetCount());
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.activeSheet, b.activeSheet);
  EXPECT_EQ(a.firstVisibleTab, b.firstVisibleTab);
  EXPECT_EQ(a.date1904, b.date1904);
  EXPECT_EQ(a.palette, b.palette);
  EXPECT_EQ(a.keptStreams, b.keptStreams);
  const workbook::FormulaResults results = workbook::CalculateFormulas(a);
  for (size_t s = 0; s < a.SheetCount(); ++s) {
    const workbook::Worksheet& x = a.Sheet(s);
    const workbook::Worksheet& y = b.Sheet(s);
    const std::string sheet = x.name();
    EXPECT_EQ(x.name(), y.name());
    EXPECT_EQ(x.hidden, y.hidden) << sheet;
    // The walk looks up only a's cells, so an extra cell in b shows in this count alone: 3 against
    // 4 fails here even when all 3 are found.
    EXPECT_EQ(x.CellCount(), y.CellCount()) << sheet;
    x.ForEachCell([&](int row, int column, const workbook::Cell& cell) {
      std::string where = sheet + " R" + std::to_string(row) + "C" + std::to_string(column);
      const workbook::Cell* other = y.FindCell(row, column);
      if (!other) {
        ADD_FAILURE() << where << " is missing";
        // Leaves only the lambda; the walk goes on with the next cell.
        return;
      }
      ExpectSameCellValue(cell.value, other->value, results.Find(s, row, column), where, uncalculated);
      // Style numbers belong to their own book, so 5 in one may match 2 in the other.
      EXPECT_EQ(a.styles.Get(cell.style), b.styles.Get(other->style)) << where;
      EXPECT_EQ(cell.runs, other->runs) << where << ": rich text runs";
    });
    // Looks the style up in the row's own book; a row without a style stays nullopt and differs
    // from one that names a default style.
    auto rowsOf = [](const workbook::Workbook& book, const workbook::Worksheet& w) {
      std::vector<std::tuple<int, uint16_t, bool, bool, std::optional<workbook::CellStyle>, int, bool>> rows;
      w.ForEachRow([&](int r, const workbook::RowInfo& i) {
        std::optional<workbook::CellStyle> style;
        if (i.style) style = book.styles.Get(*i.style);
        rows.emplace_back(r, i.heightTwips, i.customHeight, i.hidden, style, i.outlineLevel, i.collapsed);
      });
      return rows;
    };
    EXPECT_EQ(rowsOf(a, x), rowsOf(b, y)) << sheet;
    auto columnsOf = [](const workbook::Workbook& book, const workbook::Worksheet& w) {
      std::vector<std::tuple<int, uint16_t, bool, bool, std::optional<workbook::CellStyle>, int, bool>>
          columns;
      w.ForEachColumn([&](int c, const workbook::ColumnInfo& i) {
        std::optional<workbook::CellStyle> style;
        if (i.style) style = book.styles.Get(*i.style);
        columns.emplace_back(c, i.width256, i.customWidth, i.hidden, style, i.outlineLevel, i.collapsed);
      });
      return columns;
    };
    EXPECT_EQ(columnsOf(a, x), columnsOf(b, y)) << sheet;
    EXPECT_EQ(x.defaultRowHeightTwips, y.defaultRowHeightTwips) << sheet;
    EXPECT_EQ(x.defaultColumnWidth, y.defaultColumnWidth) << sheet;
    EXPECT_EQ(x.mergedAreas, y.mergedAreas) << sheet;
    EXPECT_EQ(x.rowBreaks, y.rowBreaks) << sheet;
    EXPECT_EQ(x.columnBreaks, y.columnBreaks) << sheet;
    EXPECT_EQ(x.pageSetup, y.pageSetup) << sheet;
    EXPECT_EQ(x.hyperlinks, y.hyperlinks) << sheet;
    EXPECT_EQ(x.validations, y.validations) << sheet;
    EXPECT_EQ(x.conditionalFormats, y.conditionalFormats) << sheet;
    EXPECT_EQ(x.comments, y.comments) << sheet;
    EXPECT_EQ(x.pictures, y.pictures) << sheet;
    EXPECT_EQ(x.autoFilter, y.autoFilter) << sheet;
    EXPECT_EQ(x.outline, y.outline) << sheet;
    EXPECT_EQ(x.protection, y.protection) << sheet;
    // Copies, so forcing the flag leaves both books untouched. On other sheets a difference in
    // selection still fails.
    workbook::SheetWindow wx = x.window, wy = y.window;
    // The active sheet is always written as selected.
    if (int(s) == a.activeSheet) wx.selected = wy.selected = true;
    EXPECT_EQ(wx, wy) << sheet;
  }
}

}  // namespace kq::xls::testing
