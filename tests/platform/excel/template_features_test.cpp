// What designers add to templates under the members the engines drive: protection that
// refuses writes, and links, rules, comments, pictures and groups that follow sheet copies,
// inserted rows and pasted blocks.
#include "excel_fixture.h"
#include "tests/platform/workbook/feature_values.h"
#include "platform/excel/constants.h"
#include "platform/workbook/sheet_protection.h"

namespace kq::excel {
namespace {

// A protected sheet with two cells: A1 in the default format, which is locked, and B2 in a style
// that unlocks it. Cells that don't exist yet count as locked too.
class Protected : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    workbook::CellStyle open;
    open.protection.locked = false;
    openStyle = Style(open);
    // B2 exists with its style but without a value, so that a write to it can be allowed.
    model().SetCell(2, 2, workbook::Cell{{}, openStyle});
    model().SetValue(1, 1, std::string("locked"));
    // Switched on last, after both cells have been put in place.
    model().protection = {true, workbook::SheetPasswordHash("abc"), false, false};
  }
  workbook::StyleId openStyle = 0;
};

TEST_F(Protected, WritesToLockedCellsRaise1004AndUnlockedCellsTakeThem) {
  sheet.Cells(2, 2).SetValue(Variant(5.0));
  EXPECT_EQ(model().FindCell(2, 2)->value, workbook::CellValue(5.0));
  // Each case touches at least one locked cell. In B2:C2 only C2 is locked, yet the whole write
  // has to be refused.
  struct Case {
    const char* what;
    std::function<void()> write;
  } cases[] = {
      {"a locked cell", [&] { sheet.Cells(1, 1).SetValue(Variant(1.0)); }},
      {"an empty cell of the default format", [&] { sheet.Cells(9, 9).SetValue(Variant("x")); }},
      {"a range with one locked cell", [&] { sheet.Range("B2:C2").SetValue(Variant(1.0)); }},
      {"a formula", [&] { sheet.Cells(1, 1).SetFormula("=1+1"); }},
      {"inserted rows", [&] { sheet.Rows(3).Insert(); }},
      {"deleted rows", [&] { sheet.Rows("1:2").Delete(); }},
      {"a row height", [&] { sheet.Rows(1).SetRowHeight(30); }},
      {"merged cells", [&] { sheet.Range("A1:B1").Merge(); }},
  };
  for (const Case& c : cases) {
    RuntimeError e = RaisedError(c.write);
    EXPECT_EQ(e.number(), 1004) << c.what;
    EXPECT_NE(e.description().find("protected and therefore read-only"), std::string::npos) << e.description();
  }
  EXPECT_EQ(model().FindCell(1, 1)->value, workbook::CellValue(std::string("locked"))) << "nothing changed";
  // Still just A1 and B2: the refused writes must not leave new cells such as C2 or I9 behind.
  EXPECT_EQ(model().CellCount(), 2u);
}

TEST_F(Protected, APasteOverLockedCellsIsRefusedAndACopyStaysProtected) {
  sheet.Range("A1:B2").Copy();
  // The target is A10:B11, whose cells don't exist yet and are therefore locked.
  EXPECT_EQ(ErrorOf([&] { sheet.Paste(sheet.Range("A10")); }), 1004);
  EXPECT_EQ(model().FindCell(10, 1), nullptr);
  sheet.Copy(sheet);
  Worksheet copy = book.ActiveSheet();
  EXPECT_TRUE(copy.Model().protection.enabled);
  EXPECT_EQ(copy.Model().protection.passwordHash, 0xCC1A);
  EXPECT_EQ(ErrorOf([&] { copy.Cells(1, 1).SetValue(Variant(1.0)); }), 1004);
  // Only this sheet's flag is cleared, so the same paste that was refused above shows that
  // protection was the reason.
  model().protection.enabled = false;
  EXPECT_EQ(ErrorOf([&] { sheet.Paste(sheet.Range("A10")); }), 0) << "unprotected, it takes the paste";
}

TEST_F(ExcelTest, OutlineLevelsOfRowsAndColumnsCountFromOne) {
  EXPECT_EQ(sheet.Rows(3).OutlineLevel().ToInt32(), 1) << "an ungrouped row";
  // The members count an ungrouped row as 1 and the model counts it as 0, so level 3 is stored as
  // 2.
  sheet.Rows("3:5").SetOutlineLevel(3);
  EXPECT_EQ(model().FindRow(4)->outlineLevel, 2);
  EXPECT_EQ(sheet.Rows("3:5").OutlineLevel().ToInt32(), 3);
  // Row 2 is at level 1 and row 3 at level 3, so there is no single answer and the result is Null.
  EXPECT_TRUE(sheet.Rows("2:3").OutlineLevel().IsNull()) << "rows of different levels";
  sheet.Columns("B:C").SetOutlineLevel(2);
  EXPECT_EQ(model().FindColumn(3)->outlineLevel, 1);
  EXPECT_EQ(sheet.Columns(2).OutlineLevel().ToInt32(), 2);
  sheet.Rows(4).SetOutlineLevel(1);
  EXPECT_EQ(model().FindRow(4)->outlineLevel, 0);
  EXPECT_EQ(model().FindRow(9), nullptr) << "reading a level makes no row";
  // Excel's levels run from 1 to 8; these are the nearest values outside.
  for (int bad : {0, 9})
    EXPECT_EQ(ErrorOf([&] { sheet.Rows(1).SetOutlineLevel(bad); }), 1004) << bad;
  // Only whole rows or whole columns have a level, and A1:B2 is neither.
  EXPECT_EQ(ErrorOf([&] { sheet.Range("A1:B2").OutlineLevel(); }), 1004);
}

// A block as the monthly engine handles one: the template sheet copied, a model row copied
// and inserted for each further day, the block pasted 50 times below.
TEST_F(ExcelTest, FeaturesFollowASheetCopyInsertedRowsAndPastedBlocks) {
  workbook::Worksheet& t = model();
  t.SetValue(1, 1, std::string("name"));
  t.hyperlinks.push_back({{1, 2, 1, 2}, "https://example.com/help", "", ""});
  t.comments.push_back({1, 1, "designer", "the employee's name", false, std::nullopt});
  t.pictures.push_back(workbook::testing::Logo({1, 4, 0, 0, 2, 5, 512, 128, workbook::AnchorBehaviour::MoveAndSize}));
  // Rule and validation both start on the single cell C2, so their growth can be followed through
  // the same rows.
  t.conditionalFormats.push_back(workbook::testing::BoldWhere({{2, 3, 2, 3}}, "C2>B2"));
  workbook::DataValidation dv;
  dv.type = workbook::ValidationType::WholeNumber;
  dv.op = workbook::ValidationOperator::Between;
  dv.formula1 = "0";
  dv.formula2 = "24";
  dv.areas = {{2, 3, 2, 3}};
  t.validations.push_back(dv);
  // Set in the model, where 1 means grouped once.
  t.MutableRow(2).outlineLevel = 1;  // the day row is grouped

  sheet.Copy(sheet);
  Worksheet report = book.ActiveSheet();
  workbook::Worksheet& r = report.Model();
  // Days 2 to 5 of the block: the day row copied and inserted under it.
  for (int day = 2; day <= 5; ++day) {
    report.Rows(2).Copy();
    // Day 2 goes in at row 3 and day 5 at row 6, so the day rows end up as 2 to 6.
    report.Rows(day + 1).Insert(Variant(xlShiftDown));
  }
  EmptyClipboard();
  ASSERT_EQ(r.conditionalFormats.size(), 1u);
  // The inserted rows widen the one area from C2 to C2:C6 instead of adding areas or rules.
  EXPECT_EQ(r.conditionalFormats[0].areas, (std::vector<workbook::CellRange>{{2, 3, 6, 3}}));
  ASSERT_EQ(r.validations.size(), 1u);
  EXPECT_EQ(r.validations[0].areas, (std::vector<workbook::CellRange>{{2, 3, 6, 3}}));
  for (int row = 2; row <= 6; ++row) EXPECT_EQ(r.FindRow(row)->outlineLevel, 1) << "row " << row;

  // The name row, five day rows and the row below them.
  const int height = 7;
  for (int block = 1; block <= 50; ++block) {
    report.Range("A1:E" + std::to_string(height)).Copy();
    report.Paste(report.Range("A" + std::to_string(1 + block * height)));
  }
  // One from the first block and one from each of the 50 pastes.
  EXPECT_EQ(r.comments.size(), 51u);
  EXPECT_EQ(r.hyperlinks.size(), 51u);
  EXPECT_EQ(r.pictures.size(), 51u);
  // Pasting must add areas to the existing rule; a new rule per paste would give 51 of them.
  ASSERT_EQ(r.conditionalFormats.size(), 1u);
  EXPECT_EQ(r.conditionalFormats[0].rules[0].formula1, "C2>B2");
  ASSERT_EQ(r.conditionalFormats[0].areas.size(), 51u);
  // Block 50 lies 50 * 7 = 350 rows below the first, so rows 2 to 6 become 352 to 356 and the
  // picture's rows 1 and 2 become 351 and 352.
  EXPECT_EQ(r.conditionalFormats[0].areas.back(), (workbook::CellRange{352, 3, 356, 3}));
  EXPECT_EQ(r.pictures.back().anchor.firstRow, 351);
  EXPECT_EQ(r.pictures.back().anchor.lastRow, 352);
  // The template sheet keeps its own.
  EXPECT_EQ(t.comments.size(), 1u);
  EXPECT_EQ(t.conditionalFormats[0].areas, (std::vector<workbook::CellRange>{{2, 3, 2, 3}}));
}

}  // namespace
}  // namespace kq::excel
