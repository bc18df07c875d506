// The monthly dialect of the template scan, on templates saved as .xls and opened in the
// spreadsheet application, with the host's field dictionary.
#include "monthsheet/monthly_scan.h"

#include <set>

#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "tests/monthsheet/monthly_fixture.h"

namespace kq::testing {
namespace {

using monthsheet::DayColumnAlias;
using monthsheet::ScanMonthlyTemplate;
using monthsheet::TemplateField;
using monthsheet::TemplateLayout;

// Runs the scan on a real .xls file and keeps the opened sheet, because the scan both returns a
// layout and changes cells, and the tests check the two together.
class MonthlyScanTest : public MonthlyTest {
 protected:
  // The base set-up comes first because it resets the context in which MakeDatabase then stores
  // the connection. No daily rows are needed: MakeDatabase fills the field dictionary in any case,
  // and the captions are translated from it.
  void SetUp() override {
    MonthlyTest::SetUp();
    MakeDatabase({});
  }
  std::optional<TemplateLayout> Scan(const TemplateDesign& design = {}) {
    WriteTemplate(design);
    sheet = OpenTemplate();
    return ScanMonthlyTemplate(sheet, "AttenResult");
  }
  // Reads the open sheet after the scan, not the saved file, so it shows what the scan cleared.
  std::string Cell(int row, int column) { return sheet.Cells(row, column).Value().ToString(); }
  excel::Worksheet sheet;
};

TEST_F(MonthlyScanTest, TheStandardTemplateGivesItsLayoutAndItsColumnList) {
  std::optional<TemplateLayout> l = Scan();
  ASSERT_TRUE(l);
  // The end marks stand just outside the area: the mark in column 10 gives last column 9, and the
  // one in row 10 gives last row 9.
  EXPECT_EQ(l->LastColumn, 9);
  EXPECT_EQ(l->LastRow, 9);
  EXPECT_EQ(l->BaseRow, 4);
  EXPECT_EQ(l->SaturdayRow, 5);
  EXPECT_EQ(l->SundayRow, 6);
  EXPECT_EQ(l->TotalsAfterColumn, 7);
  EXPECT_EQ(l->SaturdayLabel, "星期六");
  EXPECT_EQ(l->SundayLabel, "星期日");
  EXPECT_TRUE(l->ShowMakeUpDays);
  EXPECT_TRUE(l->ShowHolidayName);
  EXPECT_FALSE(l->PreviewAndClose);
  // The month placeholder in D2 is reported by position and is not counted among the header
  // fields.
  EXPECT_EQ(l->MonthRow, 2);
  EXPECT_EQ(l->MonthColumn, 4);
  EXPECT_EQ(l->HeaderFieldCount, 2);
  // Two header fields come first, then one field for each of the day columns B to I: 2 + 8 = 10.
  ASSERT_EQ(l->Fields.size(), 10u);
  EXPECT_EQ(l->Fields[0], (TemplateField{"EmpID", "varchar", 2, 2}));
  EXPECT_EQ(l->Fields[1], (TemplateField{"Employee", "varchar", 2, 3}));
  // A day field carries its alias instead of a database name, and no type. The alias is one letter
  // past the sheet column, so column 2 (B) is C and column 9 (I) is J.
  EXPECT_EQ(l->Fields[2], (TemplateField{"C", "", 4, 2}));
  EXPECT_EQ(l->Fields[9], (TemplateField{"J", "", 4, 9}));
  EXPECT_EQ(l->SelectList,
            "EmpID,Employee,[OnDuty1]  AS C,[OffDuty1]  AS D,[OnDuty2]  AS E,[OffDuty2]  AS F,"
            "[OnDuty3]  AS G,[OffDuty3]  AS H,[WorkHours]  AS I,[LateMinutes]*60  AS J");
  ASSERT_EQ(l->SumCells.size(), 1u);
  // G2 holds [{H}]. Brackets and braces are stripped, leaving the column to sum.
  EXPECT_EQ(l->SumCells[0], (common::SumCell{2, 7, "H"}));
  // The scan's changes: model-row marks and the totals threshold, and the day placeholders.
  for (int row : {5, 6, 7}) EXPECT_EQ(Cell(row, 1), "") << row;
  for (int column = 2; column <= 9; ++column) EXPECT_EQ(Cell(4, column), "") << column;
  EXPECT_EQ(Cell(4, 1), "行基准点");
  EXPECT_EQ(Cell(2, 2), "[工号]") << "header placeholders stay";
  EXPECT_EQ(Cell(2, 7), "[{H}]");
  EXPECT_EQ(Cell(10, 1), "结束");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MonthlyScanTest, MarksCountWithBlanksAroundThemAndNotWithOtherCharacters) {
  struct Case {
    const char* name;
    std::function<void(workbook::Worksheet&)> edit;
    int lastColumn, lastRow, baseRow;
  } cases[] = {
      {"blanks around", [](workbook::Worksheet& s) { Put(s, 1, 10, "  结束 "); Put(s, 10, 1, " 结束"); },
       9, 9, 4},
      {"a full stop after the column mark",
       [](workbook::Worksheet& s) { Put(s, 1, 10, "结束。"); Put(s, 1, 12, "结束"); }, 11, 9, 4},
      {"a later base mark wins",
       [](workbook::Worksheet& s) {
         Put(s, 8, 1, "行基准点");
         // The totals threshold is read three rows below the base row: base 4 uses A7 and base 8
         // uses A11. The number has to move along with the mark.
         s.SetValue(11, 1, workbook::CellValue(5.0));
         // The row end mark moves from row 10 to row 12 so that A11 still lies inside the scanned
         // area, which makes the last row 11.
         Put(s, 10, 1, "");
         Put(s, 12, 1, "结束");
       },
       9, 11, 8},
      {"the base mark below the row end mark is never reached",
       [](workbook::Worksheet& s) { Put(s, 4, 1, ""); Put(s, 11, 1, "行基准点"); }, 9, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemplateDesign design;
    design.edit = c.edit;
    std::optional<TemplateLayout> l = Scan(design);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->LastColumn, c.lastColumn);
    EXPECT_EQ(l->LastRow, c.lastRow);
    EXPECT_EQ(l->BaseRow, c.baseRow);
  }
}

TEST_F(MonthlyScanTest, MissingEndMarksShowTheirBoxesAndStopTheExport) {
  // The expected boxes hold title and message in one string, so a change of wording or line break
  // fails the comparison.
  const std::string noRow = "提示信息|模版没有行结束标志，无法输出。\n行结束标志是：'结束'两个字|0";
  const std::string noColumn = "提示信息|模版没有列结束标志，无法输出。\n列结束标志是：'结束'两个字|0";
  struct Case {
    const char* name;
    std::function<void(workbook::Worksheet&)> edit;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no row end mark", [](workbook::Worksheet& s) { Put(s, 10, 1, ""); }, {noRow}},
      {"row end mark past row 255",
       [](workbook::Worksheet& s) { Put(s, 10, 1, ""); Put(s, 256, 1, "结束"); }, {noRow}},
      {"no column end mark", [](workbook::Worksheet& s) { Put(s, 1, 10, ""); }, {noColumn}},
      {"column end mark past column 255",
       [](workbook::Worksheet& s) { Put(s, 1, 10, ""); Put(s, 1, 256, "结束"); }, {noColumn}},
      {"one mark in A1 serves as both",
       [](workbook::Worksheet& s) { Put(s, 1, 10, ""); Put(s, 1, 1, "结束"); Put(s, 10, 1, ""); },
       {noRow, noColumn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, so boxes recorded by an earlier case would otherwise be counted
    // again.
    boxes.toolkit->ClearRecord();
    TemplateDesign design;
    design.edit = c.edit;
    EXPECT_FALSE(Scan(design));
    // The order matters in the A1 case, where no row or column is left before the mark: the row
    // box is expected first, and the column box still follows it.
    EXPECT_EQ(Boxes(), c.boxes);
  }
}

TEST_F(MonthlyScanTest, PlaceholdersAndSumCellsByTheirWriting) {
  TemplateDesign design;
  design.edit = [](workbook::Worksheet& s) {
    Put(s, 2, 2, "工号[工号]");      // a label before the caption: no known caption
    Put(s, 2, 5, "{$I}");            // a plain sum cell
    Put(s, 2, 6, "{}");              // only braces: no sum cell
    Put(s, 2, 8, "［姓名］");        // full-width brackets in the header
    Put(s, 4, 8, "［出勤工时］+[迟到分钟]");  // full-width brackets kept in the expression
    Put(s, 4, 9, "[不存在]*2");      // unknown caption kept as written
  };
  std::optional<TemplateLayout> l = Scan(design);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->HeaderFieldCount, 2);
  // B2 is no longer recognised, so the name in C2 moves up to first place. The full-width
  // placeholder in H2 becomes the second field, which keeps the count at 2 and puts Employee in
  // the list twice.
  EXPECT_EQ(l->Fields[0].Name, "Employee");
  EXPECT_EQ(l->Fields[1], (TemplateField{"Employee", "varchar", 2, 8}));
  EXPECT_EQ(Cell(2, 2), "工号[工号]");
  EXPECT_EQ(l->SelectList,
            "Employee,Employee,[OnDuty1]  AS C,[OffDuty1]  AS D,[OnDuty2]  AS E,[OffDuty2]  AS F,"
            "[OnDuty3]  AS G,[OffDuty3]  AS H,［WorkHours］+[LateMinutes]  AS I,[不存在]*2  AS J");
  // Sum cells come in column order, E2 before G2, and the dollar sign is kept as written.
  EXPECT_EQ(l->SumCells, (std::vector<common::SumCell>{{2, 5, "$I"}, {2, 7, "H"}}));
}

TEST_F(MonthlyScanTest, OptionsAreReadBelowTheRowEndMark) {
  TemplateDesign design;
  design.saturdayLabel = "  Sat ";
  // A switch is on when its text without surrounding blanks is exactly 是. The blanks here and in
  // the preview option are therefore harmless, while 是的 counts as off.
  design.showMakeUp = "是 ";
  design.showHoliday = "是的";
  design.preview = " 是";
  std::optional<TemplateLayout> l = Scan(design);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->SaturdayLabel, "  Sat ") << "labels keep their blanks";
  EXPECT_TRUE(l->ShowMakeUpDays);
  EXPECT_FALSE(l->ShowHolidayName);
  EXPECT_TRUE(l->PreviewAndClose);
}

TEST_F(MonthlyScanTest, ATemplateWithoutFieldsSaysSoAndLeavesAnEmptyColumnList) {
  TemplateDesign design;
  design.edit = [](workbook::Worksheet& s) {
    // Clears every cell with a bracket inside the area, including the month placeholder and the
    // sum cell, so that nothing is left to be taken for a field.
    for (int row = 1; row <= 9; ++row)
      for (int column = 1; column <= 9; ++column)
        if (const workbook::Cell* c = s.FindCell(row, column))
          if (auto* t = std::get_if<std::string>(&c->value); t && t->find('[') != std::string::npos)
            s.ClearCell(row, column);
  };
  std::optional<TemplateLayout> l = Scan(design);
  // Unlike a missing end mark, this still returns a layout. A caller has to look at the empty
  // column list to notice that there is nothing to select.
  ASSERT_TRUE(l);
  EXPECT_EQ(l->SelectList, "");
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         "提示信息|模版没有可用的字段。\n字段必须以'['、']'括起来。|0"});
}

TEST_F(MonthlyScanTest, ATotalsThresholdThatIsNoNumberFailsTheScan) {
  TemplateDesign design;
  // A7 is the threshold cell for base row 4, and this text cannot be converted to a number.
  design.edit = [](workbook::Worksheet& s) { Put(s, 7, 1, "七"); };
  WriteTemplate(design);
  // Saving and opening happen outside the try block, so only an error from the scan itself can
  // satisfy the test.
  sheet = OpenTemplate();
  try {
    ScanMonthlyTemplate(sheet, "AttenResult");
    FAIL() << "scanned";
  } catch (const RuntimeError& e) {
    // Error 13 is the Basic runtime's type mismatch.
    EXPECT_EQ(e.number(), 13);
  }
}

// The letter is the column modulo 25, counted from A = 0, so Z does not occur. It is repeated once
// more for every 25 columns begun: column 70 leaves 20, which is U, and lies in the third group,
// giving UUU.
TEST(DayColumnAlias, IsTheTemplateRuleUpTo50AndStaysDistinctBeyond) {
  const std::pair<int, const char*> cases[] = {
      {1, "B"}, {2, "C"}, {24, "Y"}, {25, "A"}, {26, "BB"}, {49, "YY"}, {50, "AA"},
      {51, "BBB"}, {70, "UUU"}, {75, "AAA"}, {76, "BBBB"}};
  for (const auto& [column, alias] : cases) EXPECT_EQ(DayColumnAlias(column), alias) << column;
  std::set<std::string> seen;
  // An .xls sheet has 256 columns, so this covers every column a template could use. Two equal
  // aliases would make result columns indistinguishable by name.
  for (int column = 1; column <= 256; ++column)
    EXPECT_TRUE(seen.insert(DayColumnAlias(column)).second) << column;
}

}  // namespace
}  // namespace kq::testing
