/*
 * Copies blocks of cells and pastes them within a sheet, across sheets and across workbooks. Most
 * tests start from one small block prepared directly in the model, then compare formula texts,
 * styles, merges and values after the paste. The clipboard is shared state: it keeps the cells as
 * they were when copied, serves several pastes, and stays filled until it is emptied. A paste
 * moves relative references by the distance between source and destination, and is refused as a
 * whole if it does not fit on the sheet.
 */
#include <algorithm>
#include <functional>

#include "excel_fixture.h"

namespace kq::excel {
namespace {

// A block of a monthly template: a heading merged across B1:D1, a styled day row with a
// formula and a total summing the day rows, and a row height and column width of its own.
class CopyPaste : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    bold.font.weight = 700;
    model().SetCell(1, 2, workbook::Cell{std::string("Name"), Style(bold)});
    model().mergedAreas.push_back({1, 2, 1, 4});
    model().SetValue(2, 1, 1.0);
    // A known result of 7 is stored with the formula, so a test can see that a pasted copy drops
    // it. The formula mixes relative, absolute and row-absolute references, which move
    // differently.
    model().SetValue(2, 2, workbook::Formula{"=A2*$A$2+A$1", 7.0});
    model().SetValue(3, 2, workbook::Formula{"=SUM(B2:B2)+Sheet2!A1", {}});
    model().MutableRow(2) = workbook::RowInfo{600, true, false, std::nullopt};
    sheet.Columns(2).SetColumnWidth(20);
  }
  // Gives "(none)" both for a cell that does not exist and for one that holds something other than
  // a formula.
  std::string FormulaAt(workbook::Worksheet& s, int r, int c) {
    const workbook::Cell* cell = s.FindCell(r, c);
    if (!cell || !std::holds_alternative<workbook::Formula>(cell->value)) return "(none)";
    return std::get<workbook::Formula>(cell->value).text;
  }
  workbook::CellStyle bold;
};

TEST_F(CopyPaste, PasteMovesRelativeReferencesAndBringsFormatsAndMerges) {
  sheet.Range("A1:$D3").Copy();
  // From A1 to A38 is 37 rows down and no columns across: A2 becomes A39, while $A$2 and the row
  // in A$1 stay. References that name Sheet2 move as well.
  sheet.Paste(sheet.Range("A38"));
  EXPECT_EQ(FormulaAt(model(), 39, 2), "=A39*$A$2+A$1");
  EXPECT_EQ(FormulaAt(model(), 40, 2), "=SUM(B39:B39)+Sheet2!A38");
  EXPECT_EQ(model().FindCell(39, 1)->value, workbook::CellValue(1.0));
  EXPECT_EQ(StyleAt(38, 2), bold);
  EXPECT_EQ(model().mergedAreas, (std::vector<workbook::CellRange>{{1, 2, 1, 4}, {38, 2, 38, 4}}));
  EXPECT_EQ(model().FindRow(39), nullptr) << "heights are not pasted";
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      std::get<workbook::Formula>(model().FindCell(39, 2)->value).cached))
      << "the moved formula's old result is not kept";
  // The source is unchanged, and the clipboard pastes again.
  EXPECT_EQ(FormulaAt(model(), 2, 2), "=A2*$A$2+A$1");
  // Five columns to the right this time, so B2 lands in G2 and A2 becomes F2, while the row
  // numbers stay.
  sheet.Paste(sheet.Range("F1"));
  EXPECT_EQ(FormulaAt(model(), 2, 7), "=F2*$A$2+F$1");
}

// The block covers A2:D4 on the second sheet. The old text in A4 lies under a blank of the block
// and goes, as does the merge in A2:A3; the merge at row 10 is outside and stays.
TEST_F(CopyPaste, PasteOnAnotherSheetPointsUnqualifiedReferencesThere) {
  Worksheet report = book.Worksheets(2);
  report.Model().SetValue(4, 1, std::string("old"));
  report.Model().mergedAreas.push_back({2, 1, 3, 1});
  report.Model().mergedAreas.push_back({10, 1, 11, 1});
  sheet.Range("A1:D3").Copy();
  report.Paste(report.Range("A2"));
  EXPECT_EQ(FormulaAt(report.Model(), 3, 2), "=A3*$A$2+A$1");
  EXPECT_EQ(report.Model().FindCell(4, 1), nullptr) << "the block's blanks overwrite";
  EXPECT_EQ(report.Model().mergedAreas,
            (std::vector<workbook::CellRange>{{10, 1, 11, 1}, {2, 2, 2, 4}}))
      << "merges under the block go, the block's come";
  EXPECT_DOUBLE_EQ(report.Columns(2).ColumnWidth().ToDouble(), 8.43) << "widths are not pasted";
}

TEST_F(CopyPaste, ThePasteIsOfTheCellsAtCopyTime) {
  sheet.Range("A2").Copy();
  sheet.Cells(2, 1).SetValue(Variant(5.0));
  sheet.Paste(sheet.Range("A10"));
  EXPECT_EQ(model().FindCell(10, 1)->value, workbook::CellValue(1.0));
}

// A copy of an area that has not changed may be reused; any change must show.
TEST_F(CopyPaste, CopyingAgainAfterAChangeTakesTheChange) {
  // Copies the same area before and after a change. If the second copy reused the first one's
  // cells, the paste that follows would show the old state.
  auto copyChangeCopy = [&](const char* area, const std::function<void()>& change) {
    sheet.Range(area).Copy();
    change();
    sheet.Range(area).Copy();
  };
  copyChangeCopy("A1:D3", [&] { sheet.Cells(2, 1).SetValue(Variant(9.0)); });
  sheet.Paste(sheet.Range("A20"));
  EXPECT_EQ(model().FindCell(21, 1)->value, workbook::CellValue(9.0)) << "a value";

  // The merge is added to the model directly, so noticing changes cannot depend on calls to the
  // sheet object. Pasted 29 rows lower, rows 2 to 3 become 31 to 32.
  copyChangeCopy("A1:D3", [&] { model().mergedAreas.push_back({2, 3, 3, 4}); });
  sheet.Paste(sheet.Range("A30"));
  EXPECT_EQ(std::count(model().mergedAreas.begin(), model().mergedAreas.end(),
                       workbook::CellRange{31, 3, 32, 4}),
            1)
      << "a merge";

  copyChangeCopy("A1:D3", [&] {
    // With a filled clipboard, Insert would put in the copied cells; emptying it makes this a
    // plain blank row. The formula then sits in row 3 as =A3*$A$3+A$2, and pasting 39 rows lower
    // gives the text expected below.
    EmptyClipboard();
    sheet.Rows(1).Insert();
  });
  sheet.Paste(sheet.Range("A40"));
  EXPECT_EQ(FormulaAt(model(), 42, 2), "=A42*$A$3+A$2") << "a formula moved by a row edit";

  copyChangeCopy("2:2", [&] { sheet.Rows(2).SetRowHeight(30); });
  // Inserting a copied whole row brings its height along, unlike Paste. 30 points are 600 twips.
  sheet.Rows(50).Insert();
  ASSERT_NE(model().FindRow(50), nullptr) << "a row height";
  EXPECT_EQ(model().FindRow(50)->heightTwips, 600) << "a row height";
}

TEST_F(CopyPaste, BetweenWorkbooksTheStylesComeAlong) {
  Workbook other = app->Workbooks().Add();
  Worksheet target = other.ActiveSheet();
  sheet.Range("B1").Copy();
  target.Paste(target.Range("C3"));
  const workbook::Cell* cell = target.Model().FindCell(3, 3);
  ASSERT_NE(cell, nullptr);
  // Styles are compared by content, because a style id has meaning only within its own workbook's
  // table.
  EXPECT_EQ(other.Model().styles.Get(cell->style), bold);
}

// The fixture empties the clipboard beforehand, so the first paste has nothing to give. Three rows
// from row 65535 would end at 65537, past the last row 65536; four columns from IU, the 255th,
// would end at 258, past 256. The equal cell count shows that the fit is checked before anything
// is written.
TEST_F(CopyPaste, RefusesAnEmptyClipboardAndAPastePastTheEdge) {
  EXPECT_EQ(ErrorOf([&] { sheet.Paste(sheet.Range("A1")); }), 1004);
  sheet.Range("A1:D3").Copy();
  size_t before = model().CellCount();
  EXPECT_EQ(ErrorOf([&] { sheet.Paste(sheet.Range("A65535")); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Paste(sheet.Range("IU1")); }), 1004);
  EXPECT_EQ(model().CellCount(), before) << "nothing was pasted";
  app->SetCutCopyMode(Variant(false));
  EXPECT_EQ(ErrorOf([&] { sheet.Paste(sheet.Range("A10")); }), 1004) << "emptied by CutCopyMode";
}

TEST_F(CopyPaste, PasteWithoutDestinationGoesToTheSelection) {
  sheet.Range("A2").Copy();
  sheet.Range("E5").Select();
  sheet.Paste();
  EXPECT_EQ(model().FindCell(5, 5)->value, workbook::CellValue(1.0));
}

// The source book is closed before the paste, so the clipboard must own its cells and not point
// into the book.
TEST_F(CopyPaste, TheClipboardOutlivesItsWorkbook) {
  Workbook other = app->Workbooks().Add();
  other.ActiveSheet().Cells(1, 1).SetValue(Variant("kept"));
  other.ActiveSheet().Range("A1").Copy();
  other.Close();
  sheet.Paste(sheet.Range("H8"));
  EXPECT_EQ(model().FindCell(8, 8)->value, workbook::CellValue(std::string("kept")));
}

}  // namespace
}  // namespace kq::excel
