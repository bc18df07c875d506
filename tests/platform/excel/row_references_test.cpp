// Whole-row inserts and deletes seen from everything that points at rows: formulas on the
// edited sheet and on others, names (print area and titles), merged areas and page breaks.
#include "excel_fixture.h"

#include "platform/excel/constants.h"

namespace kq::excel {
namespace {

std::string FormulaAt(workbook::Worksheet& s, int r, int c) {
  const workbook::Cell* cell = s.FindCell(r, c);
  if (!cell) return "(empty)";
  if (auto* f = std::get_if<workbook::Formula>(&cell->value)) return f->text;
  return "(value)";
}

class RowReferences : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    other = book.Worksheets(2);
  }
  Worksheet other;
};

struct EditCase {
  const char* formula;  // placed in row 40 of the edited sheet, or on the other sheet
  bool onOtherSheet;
  bool insert;          // else delete
  int row, count;
  const char* expected;
};

// Formulas are kept at row 40 (far below every edit) so that only their references move.
TEST_F(RowReferences, FormulasFollowInsertsAndDeletesOnEverySheet) {
  const EditCase cases[] = {
      // Inserts: below, inside, at the first row, just after the end, absolute parts.
      {"=A5", false, true, 5, 2, "=A7"},
      {"=A4", false, true, 5, 2, "=A4"},
      {"=$A$5+A$6+$A6", false, true, 5, 1, "=$A$6+A$7+$A7"},
      {"=SUM(B3:B8)", false, true, 5, 3, "=SUM(B3:B11)"},
      {"=SUM(B5:B8)", false, true, 5, 3, "=SUM(B8:B11)"},
      {"=SUM(B3:B4)", false, true, 5, 3, "=SUM(B3:B4)"},
      {"=SUM($2:$6)", false, true, 4, 1, "=SUM($2:$7)"},
      {"=SUM(C:C)", false, true, 1, 5, "=SUM(C:C)"},
      {"=Sheet1!A5*2", true, true, 5, 1, "=Sheet1!A6*2"},
      {"=A5*2", true, true, 5, 1, "=A5*2"},  // unqualified there: the other sheet's own A5
      {"=SUM(sheet1!B2:B9)", true, true, 3, 2, "=SUM(sheet1!B2:B11)"},
      // Deletes: below, inside, the whole area, single cells, absolute parts.
      {"=A10", false, false, 5, 2, "=A8"},
      {"=A5", false, false, 5, 2, "=#REF!"},
      {"=A6+A7", false, false, 5, 2, "=#REF!+A5"},
      {"=$A$9", false, false, 1, 3, "=$A$6"},
      {"=SUM(B3:B8)", false, false, 5, 2, "=SUM(B3:B6)"},
      {"=SUM(B5:B6)", false, false, 5, 2, "=SUM(#REF!)"},
      {"=SUM(B6:B9)", false, false, 5, 2, "=SUM(B5:B7)"},
      {"=SUM(B2:B5)", false, false, 5, 2, "=SUM(B2:B4)"},
      {"=Sheet1!A3+Sheet1!A9", true, false, 2, 3, "=Sheet1!#REF!+Sheet1!A6"},
      {"=A3", true, false, 2, 3, "=A3"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + (c.insert ? " insert " : " delete ") +
                 std::to_string(c.row) + "+" + std::to_string(c.count));
    workbook::Worksheet& holder = c.onOtherSheet ? other.Model() : model();
    holder.SetValue(40, 3, workbook::Formula{c.formula, {}});
    std::string rows = std::to_string(c.row) + ":" + std::to_string(c.row + c.count - 1);
    if (c.insert)
      sheet.Rows(rows).Insert(Variant(xlShiftDown));
    else
      sheet.Rows(rows).Delete(Variant(xlShiftUp));
    int at = c.onOtherSheet ? 40 : c.insert ? 40 + c.count : 40 - c.count;
    EXPECT_EQ(FormulaAt(holder, at, 3), c.expected);
    holder.ClearCell(at, 3);
  }
}

TEST_F(RowReferences, AFormulaAboveAnInsertThatLooksDownFollows) {
  model().SetValue(2, 1, workbook::Formula{"=A30+A1", {}});
  model().SetValue(20, 1, workbook::Formula{"=A1", {}});
  sheet.Rows("10:12").Insert(Variant(xlShiftDown));
  EXPECT_EQ(FormulaAt(model(), 2, 1), "=A33+A1");
  EXPECT_EQ(FormulaAt(model(), 23, 1), "=A1");
  sheet.Rows("31:40").Delete(Variant(xlShiftUp));
  EXPECT_EQ(FormulaAt(model(), 2, 1), "=#REF!+A1");
}

TEST_F(RowReferences, PrintAreaAndTitlesAreNamesThatFollowTheRows) {
  sheet.PageSetup().SetPrintArea(Variant("A1:$H40"));
  sheet.PageSetup().SetPrintTitleRows(Variant("$3:$4"));
  other.PageSetup().SetPrintArea(Variant("A1:B10"));
  sheet.Rows("2:3").Insert(Variant(xlShiftDown));
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "$A$1:$H$42");
  EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "$5:$6") << "inserted at its first row: moved";
  EXPECT_EQ(other.PageSetup().PrintArea(), "$A$1:$B$10") << "another sheet's own rows";
  sheet.Rows("1:10").Delete(Variant(xlShiftUp));
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "$A$1:$H$32");
  sheet.Rows("1:40").Delete(Variant(xlShiftUp));
  EXPECT_NE(sheet.PageSetup().PrintArea().find("#REF!"), std::string::npos)
      << sheet.PageSetup().PrintArea();
}

// A file may hold formulas the lexer cannot read (a character that starts no token here): every edit that
// rewrites references passes them by as written, and none of them fails for it.
TEST_F(RowReferences, FormulasTheLexerCannotReadStayAsWritten) {
  const std::string unreadable = "=@1+A5", elsewhere = "=@1+Sheet1!A5";
  model().SetValue(40, 1, workbook::Formula{unreadable, {}});
  other.Model().SetValue(1, 1, workbook::Formula{elsewhere, {}});
  book.Model().names.push_back({"Print_Area", 0, "=@1", false, true});
  book.Model().names.push_back({"Print_Titles", 0, "=@1", false, true});
  sheet.Rows("5:6").Insert(Variant(xlShiftDown));
  EXPECT_EQ(FormulaAt(model(), 42, 1), unreadable);
  sheet.Rows("1:2").Delete(Variant(xlShiftUp));
  EXPECT_EQ(FormulaAt(model(), 40, 1), unreadable);
  EXPECT_EQ(FormulaAt(other.Model(), 1, 1), elsewhere);
  sheet.Range("A40").Copy();
  sheet.Paste(sheet.Range("B50"));
  EXPECT_EQ(FormulaAt(model(), 50, 2), unreadable) << "pasted as written";
  sheet.SetName("Renamed");
  EXPECT_EQ(FormulaAt(other.Model(), 1, 1), elsewhere);
  sheet.Copy(sheet);
  EXPECT_EQ(FormulaAt(book.Worksheets(1).Model(), 40, 1), unreadable);
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "=@1");
  EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "");
  sheet.PageSetup().SetPrintTitleRows(Variant("$1:$2"));
  EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "$1:$2");
}

TEST_F(RowReferences, MergedAreasAndBreaksMoveGrowAndShrink) {
  model().mergedAreas = {{2, 1, 4, 3}, {6, 1, 6, 5}, {8, 2, 9, 2}};
  model().rowBreaks = {3, 6, 20};
  sheet.Rows("3:4").Insert(Variant(xlShiftDown));
  EXPECT_EQ(model().mergedAreas,
            (std::vector<workbook::CellRange>{{2, 1, 6, 3}, {8, 1, 8, 5}, {10, 2, 11, 2}}));
  EXPECT_EQ(model().rowBreaks, (std::vector<int>{5, 8, 22}));
  sheet.Rows("8:10").Delete(Variant(xlShiftUp));
  // The one-row merge is gone with its row; the two-row one keeps its lower row only and
  // is no area any more.
  EXPECT_EQ(model().mergedAreas, (std::vector<workbook::CellRange>{{2, 1, 6, 3}}));
  EXPECT_EQ(model().rowBreaks, (std::vector<int>{5, 19})) << "the break of a deleted row goes";
  sheet.Rows("3:4").Delete(Variant(xlShiftUp));
  EXPECT_EQ(model().mergedAreas, (std::vector<workbook::CellRange>{{2, 1, 4, 3}}));
}

TEST_F(RowReferences, CopiedRowsInsertedElsewhereBringTheirMergesAndHeights) {
  model().SetValue(2, 1, std::string("model"));
  model().SetValue(2, 2, workbook::Formula{"=A2&$A$1", {}});
  model().mergedAreas = {{2, 3, 2, 6}};
  sheet.Rows(2).SetRowHeight(30);
  sheet.Rows(2).Copy();
  sheet.Rows(10).Insert(Variant(xlShiftDown));
  EXPECT_EQ(FormulaAt(model(), 10, 2), "=A10&$A$1");
  EXPECT_EQ(sheet.Rows(10).RowHeight().ToDouble(), 30);
  EXPECT_EQ(model().mergedAreas, (std::vector<workbook::CellRange>{{2, 3, 2, 6}, {10, 3, 10, 6}}));
}

}  // namespace
}  // namespace kq::excel
