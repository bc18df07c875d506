/*
 * Tests naming, renaming and copying sheets through the worksheet objects, and reads the model
 * beneath where they don't show enough. The tests start from a workbook with Sheet1 to Sheet3,
 * where sheet is the first. A new name has to run through the formulas and defined names that
 * mention the sheet. A copy goes in front of or behind a given sheet, becomes the active one and
 * takes along the names scoped to its source. Refusals are checked by error number and, in several
 * tests, by what stayed unchanged.
 */
#include "excel_fixture.h"

#include <algorithm>

#include "platform/excel/page_setup.h"

namespace kq::excel {
namespace {

class SheetNames : public ExcelTest {};

TEST_F(SheetNames, AcceptsWhatExcelAccepts) {
  // The last two names are both 31 characters long, the most allowed, though the Chinese one takes
  // 93 bytes in UTF-8. An apostrophe is fine inside a name.
  for (const char* good : {"模版", "考勤月报表", "A", "Sheet 1", "It's", "(2)", "#1 & co.",
                           "1234567890123456789012345678901", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"}) {
    sheet.SetName(good);
    EXPECT_EQ(sheet.Name(), good);
  }
  // Names are compared without regard to case, so the check for a taken name has to leave out the
  // sheet being renamed.
  sheet.SetName("SHEET2X");
  sheet.SetName("sheet2x");
  EXPECT_EQ(sheet.Name(), "sheet2x") << "a change of letter case of its own name";
}

TEST_F(SheetNames, RefusesWhatExcelRefusesWith1004) {
  const std::string invalid = "You typed an invalid name for a sheet or chart.";
  const std::string taken = "Cannot rename a sheet to the same name as another sheet";
  // text is a reference to one of the two strings above, which therefore have to outlive the
  // array.
  struct Case { std::string name; const std::string& text; } cases[] = {
      {"", invalid},
      {"12345678901234567890123456789012", invalid},
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二", invalid},
      {"a:b", invalid}, {"a\\b", invalid}, {"a/b", invalid}, {"a?", invalid},
      {"a*", invalid}, {"[a", invalid}, {"a]", invalid},
      {"'a", invalid}, {"a'", invalid}, {"History", invalid}, {"history", invalid},
      {"Sheet2", taken}, {"SHEET3", taken},
  };
  for (const auto& c : cases) {
    try {
      sheet.SetName(c.name);
      ADD_FAILURE() << c.name;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004) << c.name;
      // Only the start of the description is compared, so more text may follow it.
      EXPECT_EQ(e.description().rfind(c.text, 0), 0u) << c.name << ": " << e.description();
    }
    // Checked after each refusal, as a name that slipped through would also change what the next
    // case tests.
    EXPECT_EQ(sheet.Name(), "Sheet1");
  }
}

TEST_F(SheetNames, FormulasAndNamesFollowARename) {
  Worksheet other = book.Worksheets(2);
  // The second reference spells the sheet in lower case and must still follow the rename, while
  // Sheet3 stays. The new name holds a space, so it needs quotes in the formula.
  other.Model().SetValue(1, 1, workbook::Formula{"=Sheet1!A1+sheet1!B2+Sheet3!C3", {}});
  sheet.PageSetup().SetPrintArea(Variant("A1:C5"));
  sheet.SetName("My data");
  EXPECT_EQ(std::get<workbook::Formula>(other.Model().FindCell(1, 1)->value).text,
            "='My data'!A1+'My data'!B2+Sheet3!C3");
  // The print area is kept as a defined name of the workbook, with the sheet in front and absolute
  // addresses. PrintArea gives it back without the sheet.
  EXPECT_EQ(book.Model().names.at(0).formula, "'My data'!$A$1:$C$5");
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "$A$1:$C$5");
}

class SheetCopy : public ExcelTest {};

TEST_F(SheetCopy, CopyBeforeItselfStandsInFrontAndBecomesActive) {
  sheet.SetName("模版");
  sheet.Cells(1, 1).SetValue(Variant("mark"));
  // One reference names the sheet and the other doesn't. In the copy the named one has to change
  // to the copy, or it would go on reading the original.
  sheet.Model().SetValue(2, 1, workbook::Formula{"=模版!A1&A1", {}});
  sheet.PageSetup().SetPrintArea(Variant("A1:H40"));
  sheet.PageSetup().SetPaperSize(8);
  sheet.Copy(sheet);
  Worksheet copy = book.ActiveSheet();
  EXPECT_EQ(copy.Name(), "模版 (2)");
  EXPECT_EQ(copy.Index(), 1);
  EXPECT_EQ(sheet.Index(), 2);
  EXPECT_EQ(copy.Cells(1, 1).Value().ToString(), "mark");
  EXPECT_EQ(copy.Cells(2, 1).Formula(), "='模版 (2)'!A1&A1") << "the copy refers to itself";
  EXPECT_EQ(sheet.Cells(2, 1).Formula(), "=模版!A1&A1");
  EXPECT_EQ(copy.PageSetup().PrintArea(), "$A$1:$H$40");
  EXPECT_EQ(copy.PageSetup().PaperSize(), 8);
  copy.SetName("考勤月报表");
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "$A$1:$H$40") << "each sheet keeps its own";
  // The copy is independent of its source.
  copy.Rows("1:200").Delete();
  EXPECT_EQ(sheet.Cells(1, 1).Value().ToString(), "mark");
  // Just one of the two may be selected, so copying has to take the mark off the source.
  EXPECT_TRUE(copy.Model().window.selected);
  EXPECT_FALSE(sheet.Model().window.selected);
}

// A copy takes the sheet's own names pointing at itself; names of the workbook and formulas
// of other sheets go on pointing at the original.
TEST_F(SheetCopy, TheSheetsOwnNamesComeWithTheCopyAndStayWithItsLayout) {
  sheet.SetName("模版");
  // A reference into the model, so Names below shows the changes that later calls make.
  std::vector<workbook::DefinedName>& names = book.Model().names;
  // The number is the scope: the index of a sheet counted from 0, or -1 for the whole workbook.
  // After the copy goes in front, the original's names must have moved from 0 to 1.
  names = {{"Print_Titles", 0, "模版!$1:$3", false, true},
           {"Excel_BuiltIn_Print_Titles", 0, "模版!$1:$3", false, false},  // as LibreOffice adds it
           {"表头", 0, "模版!$B$2:$C$2", false, false},
           {"全书", -1, "模版!$A$1", false, false}};
  Worksheet other = book.Worksheets(2);
  other.Cells(1, 1).SetValue(Variant("=模版!B2"));
  sheet.Copy(sheet);
  Worksheet copy = book.ActiveSheet();
  copy.SetName("考勤月报表");
  // Sorted, so that the comparison doesn't depend on the order in which names are added.
  auto Names = [&] {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(std::to_string(n.sheetScope) + " " + n.name + " " + n.formula);
    std::sort(out.begin(), out.end());
    return out;
  };
  // The three names of the sheet are there twice and the workbook's name once, which makes seven.
  const std::vector<std::string> copied = {
      "-1 全书 模版!$A$1",
      "0 Excel_BuiltIn_Print_Titles 考勤月报表!$1:$3",
      "0 Print_Titles 考勤月报表!$1:$3",
      "0 表头 考勤月报表!$B$2:$C$2",
      "1 Excel_BuiltIn_Print_Titles 模版!$1:$3",
      "1 Print_Titles 模版!$1:$3",
      "1 表头 模版!$B$2:$C$2"};
  EXPECT_EQ(Names(), copied);
  EXPECT_EQ(other.Cells(1, 1).Formula(), "=模版!B2");
  EXPECT_EQ(copy.PageSetup().PrintTitleRows(), "$1:$3");

  // Emptied as the engines empty it, the copy's names point nowhere; filled again from the
  // template's layout, it takes them back, and keeps a name of its own.
  copy.Rows("1:200").Delete();
  EXPECT_EQ(copy.PageSetup().PrintTitleRows(), "");
  // Added after the rows are deleted, and under a name the template doesn't have, so TakeNamesOf
  // has nothing to replace it with and must leave it.
  names.push_back({"自有", 0, "考勤月报表!$A$300", false, false});
  copy.TakeNamesOf(sheet);
  std::vector<std::string> taken = copied;
  taken.push_back("0 自有 考勤月报表!$A$300");
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(Names(), taken);
  EXPECT_EQ(copy.PageSetup().PrintTitleRows(), "$1:$3");
  Workbook elsewhere = app->Workbooks().Add();
  EXPECT_EQ(ErrorOf([&] { copy.TakeNamesOf(elsewhere.ActiveSheet()); }), 1004);
}

TEST_F(SheetCopy, CopiesAreNumberedOnAndCutToFit) {
  sheet.Copy(sheet);
  EXPECT_EQ(book.ActiveSheet().Name(), "Sheet1 (2)");
  // The number at the end is counted on, not added again: this gives "Sheet1 (3)", not "Sheet1 (2)
  // (2)". The third sheet is Sheet2 by now, so the copy takes index 3 in front of it.
  book.ActiveSheet().Copy(book.Worksheets(3));
  EXPECT_EQ(book.ActiveSheet().Name(), "Sheet1 (3)") << "the copy of a copy";
  EXPECT_EQ(book.ActiveSheet().Index(), 3);
  sheet.Copy(sheet);
  EXPECT_EQ(book.ActiveSheet().Name(), "Sheet1 (4)");
  Worksheet last = book.Worksheets(book.Worksheets().Count());
  // " (2)" takes 4 of the 31 characters, so 27 of the old name are kept.
  last.SetName("1234567890123456789012345678901");
  last.CopyAfter(last);
  EXPECT_EQ(book.ActiveSheet().Name(), "123456789012345678901234567 (2)");
  EXPECT_EQ(book.ActiveSheet().Index(), book.Worksheets().Count());
}

TEST_F(SheetCopy, BeforeMustBeASheetOfTheSameWorkbook) {
  Workbook other = app->Workbooks().Add();
  EXPECT_EQ(ErrorOf([&] { sheet.Copy(other.ActiveSheet()); }), 1004);
  // A Worksheet that stands for no sheet is refused like a foreign one, and the count below shows
  // that neither call left a copy behind.
  EXPECT_EQ(ErrorOf([&] { sheet.Copy(Worksheet()); }), 1004);
  EXPECT_EQ(book.Worksheets().Count(), 3);
}

TEST_F(SheetCopy, SheetsByIndexAndName) {
  EXPECT_EQ(book.Worksheets(2).Name(), "Sheet2");
  EXPECT_EQ(book.Sheets(Variant("sheet3")).Index(), 3);
  // Sheets are counted from 1, so with three of them both 0 and 4 are out of range. An unknown
  // name gives the same error 9.
  EXPECT_EQ(ErrorOf([&] { book.Worksheets(0); }), 9);
  EXPECT_EQ(ErrorOf([&] { book.Worksheets(4); }), 9);
  EXPECT_EQ(ErrorOf([&] { book.Worksheets(Variant("Nope")); }), 9);
  book.Worksheets(3).Activate();
  EXPECT_EQ(book.ActiveSheet().Name(), "Sheet3");
}

}  // namespace
}  // namespace kq::excel

namespace kq::excel {
namespace {

// The reports name their sheets in Chinese: 31 is a count of characters, not of bytes.
std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

TEST_F(SheetNames, LengthCountsCharactersOfAnyScript) {
  // 31 characters of 3 bytes each make 93 bytes, so a limit counted in bytes would refuse this
  // name.
  const std::string thirtyOne = Repeat("考", 31);
  sheet.SetName(thirtyOne);
  EXPECT_EQ(sheet.Name(), thirtyOne);
  EXPECT_EQ(ErrorOf([&] { sheet.SetName(Repeat("考", 32)); }), 1004);
  EXPECT_EQ(sheet.Name(), thirtyOne) << "a refused name changes nothing";
}

TEST_F(SheetCopy, ACopyOfALongChineseNameIsCutByCharacters) {
  // 30 characters and the 4 of " (2)" would make 34, so the name is cut to 27. A cut by bytes
  // could split a character.
  sheet.SetName(Repeat("勤", 30));
  sheet.Copy(sheet);
  EXPECT_EQ(book.ActiveSheet().Name(), Repeat("勤", 27) + " (2)");
}

}  // namespace
}  // namespace kq::excel
