/*
 * Sets print options through a sheet's page setup and its page breaks, then checks both what reads
 * back and what the model holds. Print areas and title rows are kept as built-in defined names in
 * the workbook, breaks as an ordered list of rows, and the remaining settings in the sheet's own
 * record. Because names and breaks refer to rows, inserting and deleting rows must move or remove
 * them. Some tests write to the model directly to reach states that the calls made here do not
 * produce.
 */
#include "excel_fixture.h"

#include "platform/excel/constants.h"
#include "platform/excel/h_page_breaks.h"
#include "platform/excel/page_setup.h"

namespace kq::excel {
namespace {

class PageSetupTest : public ExcelTest {};

// The last column is the formula stored in the defined name: every area in it carries the sheet's
// name, while the property reads back without it. The cases run on one sheet, so a name count of 1
// also shows that a new area replaces the old one.
TEST_F(PageSetupTest, PrintAreaReadsBackAbsoluteAndLivesInTheSheetsName) {
  struct Case { Variant set; const char* readBack; const char* name; } cases[] = {
      {Variant("A1:$H99"), "$A$1:$H$99", "Sheet1!$A$1:$H$99"},
      {Variant("$B$2"), "$B$2", "Sheet1!$B$2"},
      {Variant("A1:C5,E1:F2"), "$A$1:$C$5,$E$1:$F$2", "Sheet1!$A$1:$C$5,Sheet1!$E$1:$F$2"},
      {Variant("Sheet1!A1:B2"), "$A$1:$B$2", "Sheet1!$A$1:$B$2"},
  };
  for (const auto& c : cases) {
    sheet.PageSetup().SetPrintArea(c.set);
    EXPECT_EQ(sheet.PageSetup().PrintArea(), c.readBack);
    ASSERT_EQ(book.Model().names.size(), 1u);
    const workbook::DefinedName& n = book.Model().names[0];
    EXPECT_EQ(n.name, "Print_Area");
    EXPECT_EQ(n.sheetScope, 0);
    EXPECT_TRUE(n.builtin);
    EXPECT_EQ(n.formula, c.name);
  }
  // Clearing removes the defined name itself, not just its formula. The area is set again in each
  // pass so that there is something to remove.
  for (Variant clear : {Variant(""), Variant(false)}) {
    sheet.PageSetup().SetPrintArea(Variant("A1:B2"));
    sheet.PageSetup().SetPrintArea(clear);
    EXPECT_EQ(sheet.PageSetup().PrintArea(), "");
    EXPECT_TRUE(book.Model().names.empty());
  }
  // In turn: half a range, a different sheet, column 257 where a sheet has 256, an empty area
  // between commas, and a word that is no reference.
  for (const char* bad : {"A1:", "Sheet2!A1", "IW1", "A1,,B2", "hello"})
    EXPECT_EQ(ErrorOf([&] { sheet.PageSetup().SetPrintArea(Variant(bad)); }), 1004) << bad;
}

// Two rows inserted at row 2 stretch the area from 100 to 102 rows and push titles 3:4 to 5:6.
// Deleting rows 1 to 10 then shrinks the area to 92 rows and takes the titles with it.
TEST_F(PageSetupTest, PrintAreaAndTitlesFollowRowEdits) {
  sheet.PageSetup().SetPrintArea(Variant("A1:$R100"));
  sheet.PageSetup().SetPrintTitleRows(Variant("$3:$4"));
  sheet.Rows("2:3").Insert();
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "$A$1:$R$102");
  EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "$5:$6");
  sheet.Rows("1:10").Delete();
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "$A$1:$R$92");
  EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "") << "the title rows were deleted";
}

// Cell ranges count for the rows they span, and reversed ends are put in order, so all four forms
// store the same formula.
TEST_F(PageSetupTest, PrintTitleRowsTakesRowsInAnyForm) {
  for (const char* form : {"1:3", "$1:$3", "A1:B3", "$3:$1"}) {
    sheet.PageSetup().SetPrintTitleRows(Variant(form));
    EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "$1:$3") << form;
    EXPECT_EQ(book.Model().names.at(0).formula, "Sheet1!$1:$3");
    EXPECT_EQ(book.Model().names.at(0).name, "Print_Titles");
  }
  // One name can hold title columns and title rows, separated by a comma. Setting or clearing the
  // rows must replace just the row part, so the name survives clearing as long as columns remain.
  book.Model().names[0].formula = "Sheet1!$A:$B,Sheet1!$1:$3";
  sheet.PageSetup().SetPrintTitleRows(Variant("5:6"));
  EXPECT_EQ(book.Model().names[0].formula, "Sheet1!$A:$B,Sheet1!$5:$6")
      << "title columns stay";
  sheet.PageSetup().SetPrintTitleRows(Variant(""));
  EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "");
  EXPECT_EQ(book.Model().names[0].formula, "Sheet1!$A:$B");
  EXPECT_EQ(book.Worksheets(2).PageSetup().PrintTitleRows(), "");
}

// After Rows("1:200").Delete the report sheet's titles are "Sheet!#REF!": setting the
// template's titles must not keep that part beside them.
TEST_F(PageSetupTest, PrintTitleRowsDropPartsThatBecameRefErrors) {
  // A reference to the live list, so what the setters do shows through it. Elements are fetched
  // anew by index, since a setter may add or erase names.
  std::vector<workbook::DefinedName>& names = book.Model().names;
  sheet.PageSetup().SetPrintTitleRows(Variant("$1:$3"));
  sheet.Rows("1:200").Delete();
  ASSERT_EQ(names.at(0).formula, "Sheet1!#REF!");
  sheet.PageSetup().SetPrintTitleRows(Variant("$1:$3"));
  EXPECT_EQ(names.at(0).formula, "Sheet1!$1:$3");
  EXPECT_EQ(sheet.PageSetup().PrintTitleRows(), "$1:$3");

  names[0].formula = "Sheet1!$A:$B,Sheet1!#REF!";
  sheet.PageSetup().SetPrintTitleRows(Variant("$2:$2"));
  EXPECT_EQ(names.at(0).formula, "Sheet1!$A:$B,Sheet1!$2:$2") << "title columns stay";
  for (const char* left : {"Sheet1!#REF!", "Sheet1!#REF!,Sheet1!#REF!"}) {
    names.at(0).formula = left;
    sheet.PageSetup().SetPrintTitleRows(Variant(""));
    EXPECT_TRUE(names.empty()) << "a name left with nothing goes: " << left;
    // Clearing erased the name, so it is created again for the next pass to overwrite its formula.
    sheet.PageSetup().SetPrintTitleRows(Variant("$1:$1"));
  }
}

TEST_F(PageSetupTest, PaperOrientationQualityAndZoom) {
  // The object works on the sheet's model and is no snapshot: values set through it show in the
  // model at once, and the model edits below show through it.
  PageSetup ps = sheet.PageSetup();
  EXPECT_EQ(ps.PaperSize(), xlPaperA4);
  ps.SetPaperSize(xlPaperA3);
  EXPECT_EQ(model().pageSetup.paperSize, 8);
  EXPECT_EQ(ps.Orientation(), xlPortrait);
  ps.SetOrientation(xlLandscape);
  EXPECT_TRUE(model().pageSetup.landscape);
  EXPECT_EQ(ps.Orientation(), xlLandscape);
  EXPECT_EQ(ErrorOf([&] { ps.SetOrientation(3); }), 1004);
  EXPECT_EQ(ErrorOf([&] { ps.SetPaperSize(0); }), 1004);

  // Two different values, so that a mix-up of horizontal and vertical would be noticed. The array
  // has horizontal first; as an index, 2 asks for vertical and 3 is refused.
  model().pageSetup.horizontalDpi = 600;
  model().pageSetup.verticalDpi = 300;
  Variant both = ps.PrintQuality();
  ASSERT_EQ(both.ToArray().size(), 2u);
  EXPECT_EQ(both.ToArray()[0].ToInt32(), 600);
  EXPECT_EQ(both.ToArray()[1].ToInt32(), 300);
  EXPECT_EQ(ps.PrintQuality(Variant(int32_t{2})).ToInt32(), 300);
  EXPECT_EQ(ErrorOf([&] { ps.PrintQuality(Variant(int32_t{3})); }), 1004);
  // What one sheet reads, another takes: the reports copy it this way.
  PageSetup report = book.Worksheets(2).PageSetup();
  report.SetPrintQuality(both);
  EXPECT_EQ(book.Worksheets(2).Model().pageSetup.horizontalDpi, 600);
  EXPECT_EQ(book.Worksheets(2).Model().pageSetup.verticalDpi, 300);
  // With index 1 just the horizontal value changes, and the vertical 300 from the array stays.
  report.SetPrintQuality(Variant(int32_t{150}), Variant(int32_t{1}));
  EXPECT_EQ(book.Worksheets(2).Model().pageSetup.horizontalDpi, 150);
  EXPECT_EQ(book.Worksheets(2).Model().pageSetup.verticalDpi, 300);
  EXPECT_EQ(ErrorOf([&] { report.SetPrintQuality(Variant(int32_t{0})); }), 1004);

  EXPECT_EQ(ps.Zoom().ToInt32(), 100);
  // False turns scaling by percentage off and fitting to pages on, after which Zoom reads as a
  // Boolean, not a number. Assigning 75 later turns fitting off again. Excel's zoom starts at 10
  // percent, so 5 is refused.
  ps.SetZoom(Variant(false));
  EXPECT_TRUE(model().pageSetup.fitToPage);
  EXPECT_EQ(ps.Zoom().type(), VarType::Boolean);
  ps.SetFitToPagesWide(1);
  ps.SetFitToPagesTall(0);
  EXPECT_EQ(model().pageSetup.fitHeight, 0);
  ps.SetZoom(Variant(int32_t{75}));
  EXPECT_FALSE(model().pageSetup.fitToPage);
  EXPECT_EQ(model().pageSetup.scale, 75);
  EXPECT_EQ(ErrorOf([&] { ps.SetZoom(Variant(int32_t{5})); }), 1004);
}

// Two rows inserted at row 2 move 38, 75 and 112 to 40, 77 and 114. Deleting row 40 removes the
// break that belonged to it, and the other two move up by one.
TEST_F(PageSetupTest, PageBreaksGoAboveTheirRowAndMoveWithIt) {
  HPageBreaks breaks = sheet.HPageBreaks();
  for (int top : {38, 1, 75, 38, 112}) breaks.Add(sheet.Range("A" + std::to_string(top)));
  EXPECT_EQ(model().rowBreaks, (std::vector<int>{38, 75, 112}))
      << "none above row 1, none twice, in order";
  EXPECT_EQ(breaks.Count(), 3);
  sheet.Rows("2:3").Insert();
  EXPECT_EQ(model().rowBreaks, (std::vector<int>{40, 77, 114}));
  sheet.Rows(40).Delete();
  EXPECT_EQ(model().rowBreaks, (std::vector<int>{76, 113}));
}

TEST_F(PageSetupTest, PageBreaksStopAtWhatAFileHolds) {
  HPageBreaks breaks = sheet.HPageBreaks();
  // Every second row from row 2 on, so no break repeats and each one counts. The last is at row 2
  // * kMaxPageBreaks.
  for (int i = 0; i < kMaxPageBreaks; ++i) breaks.Add(sheet.Cells(2 + i * 2, 1));
  EXPECT_EQ(breaks.Count(), kMaxPageBreaks);
  EXPECT_EQ(ErrorOf([&] { breaks.Add(sheet.Cells(60000, 1)); }), 1004);
  // An existing break must be recognised before the limit is checked, or this call would fail like
  // the one above.
  breaks.Add(sheet.Cells(2, 1));  // already there: nothing to add, no error
}

}  // namespace
}  // namespace kq::excel
