// The scan of summary templates into a SummaryLayout, on sheets of the spreadsheet
// application and a real field dictionary.
#include "tallysheet/summary_scan.h"

#include "tests/tallysheet/summary_fixture.h"

namespace kq::tallysheet {
namespace {

using testing::SummaryTest;
using SummaryScan = SummaryTest;

// A recorded box is compared whole: title, text and a closing number joined by bars. A changed
// line break or quotation mark in a message therefore fails the tests below.
const char* const kRowEndBox = "提示信息|模版没有行结束标志，无法输出。\n行结束标志是：'结束'两个字|0";
const char* const kColumnEndBox = "提示信息|模版没有列结束标志，无法输出。\n列结束标志是：'结束'两个字|0";
const char* const kBaseMarkBox =
    "提示信息|模版没有行基准点标志，无法输出。\n行基准点标志是：'行基准点'四个字|0";
const char* const kNoFieldBox = "提示信息|模版没有可用的字段。\n字段必须以'['、']'括起来。|0";

// The template of the AttenResult example: a title, a header of captions, [P] and [Q] in
// columns C and D of the base row 3, a totals row with a sum of C, end marks after column E
// and row 4.
void ExampleTemplate(SummaryTest& t) {
  t.Row(1, {"[标题]", nullptr, nullptr, nullptr, nullptr, "结束"});
  t.Row(2, {"序号", "[工号]", "P", "Q", "姓名[姓名]"});
  t.Row(3, {"行基准点", nullptr, "[P]", "[Q]"});
  // {E} stands under a column without a data placeholder in the base row. It is still a sum cell,
  // because the scan looks at the braces and not at what the column selects.
  t.Row(4, {"合计", nullptr, "{C}", nullptr, "{E}"});
  t.Row(5, {"结束"});
}

TEST_F(SummaryScan, TheAttenResultExample) {
  ExampleTemplate(*this);
  const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
  ASSERT_TRUE(layout.has_value());
  EXPECT_TRUE(boxes.Boxes().empty());
  // The end marks stand in F1 and A5, and the layout keeps the position just before each: column 5
  // and row 4.
  EXPECT_EQ(layout->LastColumn.value(), 5);
  EXPECT_EQ(layout->LastRow.value(), 4);
  EXPECT_EQ(layout->BaseRow.value(), 3);
  // Header fields come first under their dictionary names. The base row's expressions follow, each
  // named after the letters of its column, so [P] in column 3 becomes [X] AS C.
  EXPECT_EQ(layout->SelectList, "EmpID,[X]  AS C,[Y]  AS D");
  // Each entry holds name, type, row and column. Only the header field carries a type from the
  // dictionary; the expressions of the base row leave it empty.
  const std::vector<SummaryField> fields = {
      {"EmpID", "varchar", 2, 2}, {"C", "", 3, 3}, {"D", "", 3, 4}};
  EXPECT_EQ(layout->Fields, fields);
  const std::vector<common::SumCell> sums = {{4, 3, "C"}, {4, 5, "E"}};
  EXPECT_EQ(layout->SumCells, sums);
  EXPECT_EQ(layout->TitleRow.value(), 1);
  EXPECT_EQ(layout->TitleColumn.value(), 1);
  EXPECT_EQ(layout->TitleCellText, "2024年03月考勤汇总");
  // The base-point mark and the data placeholders are cleared; the header keeps its text.
  EXPECT_EQ(Text(3, 1), "");
  EXPECT_EQ(Text(3, 3), "");
  EXPECT_EQ(Text(3, 4), "");
  EXPECT_EQ(Text(2, 2), "[工号]");
  EXPECT_EQ(Text(1, 1), "[标题]");
  EXPECT_EQ(Text(2, 5), "姓名[姓名]");
}

TEST_F(SummaryScan, WidthsAndHeightsAreRecordedAsReadDuringTheSearches) {
  ExampleTemplate(*this);
  // Widths snap to whole pixels of the standard font, so no width reads back as a half.
  const double widths[] = {8.43, 12.71, 2.57, 0.0, 20.0, 30.0};
  for (int c = 1; c <= 6; ++c) sheet.Columns(c).SetColumnWidth(widths[c - 1]);
  const double heights[] = {30.5, 14.25, 15.5, 16.75, 40.0};
  for (int r = 1; r <= 5; ++r) sheet.Rows(r).SetRowHeight(heights[r - 1]);
  // Setting a height marks the row as custom, so the flag is taken back here for row 2. Its
  // recorded entry then keeps the height 14.25 but has true as its second value.
  sheet.Model().MutableRow(2).customHeight = false;  // fitted to its text
  SummaryLayout layout;
  FindSummaryMarks(sheet, layout);
  // Six widths were set and five are recorded, as column 6 holds the end mark. The zero width of
  // column 4 is kept, so positions in the list still match the columns.
  EXPECT_EQ(layout.ColumnWidths, (std::vector<double>{8.43, 12.71, 2.57, 0, 20}));
  const std::vector<excel::StoredRowHeight> rows = {
      {30.5, false}, {14.25, true}, {15.5, false}, {16.75, false}};
  EXPECT_EQ(layout.RowHeights, rows);
  EXPECT_EQ(layout.ColumnWidth(5), 20);
  EXPECT_EQ(layout.RowHeight(2), (excel::StoredRowHeight{14.25, true}));
  // The accessors count from 1 like the sheet. Column 6 is the mark's own and row 0 does not
  // exist; both raise an error instead of reading outside the lists.
  EXPECT_THROW(layout.ColumnWidth(6), RuntimeError);
  EXPECT_THROW(layout.RowHeight(0), RuntimeError);
}

TEST_F(SummaryScan, TheLastBaseMarkAboveTheRowEndMarkCountsAndEveryOneIsCleared) {
  Row(1, {"行基准点", "[P]", "结束"});
  Row(2, {" 行基准点 "});
  Row(3, {"行基准点x", "[Q]"});
  Row(4, {"结束"});
  Row(5, {"行基准点"});
  SummaryLayout layout;
  FindSummaryMarks(sheet, layout);
  // Row 2 counts despite its blanks, since cells are read trimmed. Row 3 has a letter after the
  // word and is no mark, so the later match in row 2 replaces the one in row 1.
  EXPECT_EQ(layout.BaseRow.value(), 2);
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_EQ(Text(2, 1), "");
  EXPECT_EQ(Text(3, 1), "行基准点x");
  EXPECT_EQ(Text(5, 1), "行基准点");  // below the row end mark: never read
  EXPECT_EQ(layout.RowHeights.size(), 3u);
}

// All missing marks are reported in one scan, in the order row end, column end, base point. A mark
// in A1 is found but leaves no row or column before it, so it is refused like a missing one.
TEST_F(SummaryScan, MissingMarksRefuseTheTemplateWithOneBoxEach) {
  const struct {
    const char* name;
    std::vector<std::vector<const char*>> rows;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no marks at all", {{"[P]"}}, {kRowEndBox, kColumnEndBox, kBaseMarkBox}},
      {"one end mark in A1", {{"结束"}}, {kRowEndBox, kColumnEndBox, kBaseMarkBox}},
      {"no column end mark", {{"行基准点", "[P]"}, {"结束"}}, {kColumnEndBox}},
      {"no row end mark", {{"行基准点", "[P]", "结束"}}, {kRowEndBox}},
      {"no base-point mark", {{nullptr, "[P]", "结束"}, {"结束"}}, {kBaseMarkBox}},
      {"row end mark with a full stop", {{"行基准点", "[P]", "结束"}, {"结束。"}}, {kRowEndBox}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cells of the case before would otherwise count. The third case leaves an end mark in A2,
    // which would give the fourth, one row long, the row end mark it must lack.
    sheet.Range("A1:Z10").SetValue(Variant());
    for (size_t r = 0; r < c.rows.size(); ++r) Row(static_cast<int>(r) + 1, c.rows[r]);
    boxes.toolkit->ClearRecord();
    EXPECT_FALSE(ScanSummaryTemplate(sheet, request).has_value());
    EXPECT_EQ(boxes.Boxes(), c.boxes);
  }
}

TEST_F(SummaryScan, EndMarksBeyondTwoHundredFiftyFiveAreNotFound) {
  Row(1, {"行基准点", "[P]"});
  sheet.Cells(1, 256).SetValue(Variant("结束"));
  sheet.Cells(256, 1).SetValue(Variant("结束"));
  SummaryLayout layout;
  FindSummaryMarks(sheet, layout);
  // The search itself shows no box and reports -1, which differs from the 0 of a mark in the first
  // cell. The sizes of all 255 positions read are still recorded.
  EXPECT_EQ(layout.LastColumn.value(), -1);
  EXPECT_EQ(layout.LastRow.value(), -1);
  EXPECT_EQ(layout.ColumnWidths.size(), 255u);
  EXPECT_EQ(layout.RowHeights.size(), 255u);
}

TEST_F(SummaryScan, DataExpressionsKeepTheirArithmeticAndUnknownCaptions) {
  // Only a caption the dictionary knows is replaced; arithmetic, full-width brackets and unknown
  // or empty captions pass through as typed. The alias comes from the column number: 30 is 26 + 4,
  // so AD, and 248 is 9 * 26 + 14, so IN.
  const struct {
    int column;
    const char* text;
    const char* selected;
  } cases[] = {
      {3, "[P]*8", "[X]*8  AS C"},
      {4, "[P]+[Q]", "[X]+[Y]  AS D"},
      {5, "［工时］/60", "［WorkHours］/60  AS E"},
      {6, "[未知]", "[未知]  AS F"},
      {7, "[]", "[]  AS G"},
      {30, "[迟到]", "[LateMin]  AS AD"},
      // Letters that are words of SQL are bracketed, or the query could not be read.
      {45, "[P]", "[X]  AS [AS]"},
      {77, "[Q]", "[Y]  AS [BY]"},
      {248, "[Q]", "[Y]  AS [IN]"},
  };
  Row(1, {"行基准点"});
  for (const auto& c : cases) sheet.Cells(1, c.column).SetValue(Variant(c.text));
  sheet.Cells(1, 250).SetValue(Variant("结束"));
  Row(2, {"结束"});
  const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
  ASSERT_TRUE(layout.has_value());
  std::string expected;
  for (const auto& c : cases) {
    expected += std::string(expected.empty() ? "" : ",") + c.selected;
    // A data cell is emptied even when its caption is unknown, since the records are to stand
    // there.
    EXPECT_EQ(Text(1, c.column), "") << c.text;
  }
  EXPECT_EQ(layout->SelectList, expected);
  // The brackets around a reserved word belong to the query text only; the field itself is named
  // by the bare letters.
  EXPECT_EQ(layout->Fields.back(), (SummaryField{"IN", "", 1, 248}));
}

TEST_F(SummaryScan, HeaderCellsAreWholePlaceholders) {
  const struct {
    const char* text;
    const char* field;  // nullptr: no field
  } cases[] = {
      {"[工号]", "EmpID"},
      {"［姓名］", "Employee"},
      {" [迟到] ", "LateMin"},
      {"姓名[姓名]", nullptr},  // a label before the brackets names no caption
      {"[未知]", nullptr},
      {"工号", nullptr},  // no brackets: plain text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sheet.Range("A1:Z10").SetValue(Variant());
    Row(1, {nullptr, c.text, "结束"});
    // The base row selects a field in every case, so a header cell that names none does not bring
    // up the box about missing fields.
    Row(2, {"行基准点", "[P]"});
    Row(3, {"结束"});
    const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
    ASSERT_TRUE(layout.has_value());
    if (c.field) {
      EXPECT_EQ(layout->SelectList, std::string(c.field) + ",[X]  AS B");
      EXPECT_EQ(layout->Fields.front().Column.value(), 2);
    } else {
      EXPECT_EQ(layout->SelectList, "[X]  AS B");
    }
    EXPECT_EQ(Text(1, 2), c.text);  // unchanged
  }
}

TEST_F(SummaryScan, SumCellsAnywhereInTheLayoutAndInHeaderCaptions) {
  // Braces inside a caption's brackets count as a sum cell, while empty braces and full-width ones
  // do not. The result is ordered by row and then by column, and a dollar sign stays part of the
  // letters.
  Row(1, {"[{B}]", "{}", "｛C｝", "结束"});
  Row(2, {"行基准点", "[P]", "{$C}"});
  Row(3, {nullptr, "{B}", "{C}"});
  Row(4, {"结束"});
  const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
  ASSERT_TRUE(layout.has_value());
  const std::vector<common::SumCell> sums = {
      {1, 1, "B"}, {2, 3, "$C"}, {3, 2, "B"}, {3, 3, "C"}};
  EXPECT_EQ(layout->SumCells, sums);
}

// Braces around anything but one column of the sheet would give a sum formula that cannot
// stand: the scan refuses the template, naming the cell, before any query.
TEST_F(SummaryScan, ASumCellThatNamesNoColumnIsRefused) {
  // Blanks inside the braces, a dollar sign without a letter, three letters and other characters
  // are all refused. IW is column 9 * 26 + 23 = 257, one past the 256 columns of an .xls sheet.
  for (const char* text : {"{ C }", "{IW}", "{$$}", "{ABC}", "{工时}"}) {
    SCOPED_TRACE(text);
    Row(1, {"序号", "P", "结束"});
    Row(2, {"行基准点", "[P]"});
    Row(3, {nullptr, text});
    Row(4, {"结束"});
    try {
      ScanSummaryTemplate(sheet, request);
      // Without this line a template that is wrongly accepted would pass the test, as the checks
      // stand in the handler only.
      ADD_FAILURE() << "accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::kApplication);
      EXPECT_NE(e.description().find("sum cell " + std::string(text) + " at B3"), std::string::npos)
          << e.description();
    }
  }
}

TEST_F(SummaryScan, TheTitlePlaceholderFollowsTheEditionAndALaterOneWins) {
  // B1 holds the other edition's word, so it is neither title nor field. B2 has the right word in
  // full-width brackets and, being read later, replaces A1.
  Row(1, {"[标题]", "[標題]", "结束"});
  Row(2, {nullptr, "［标题］"});
  Row(3, {"行基准点", "[P]"});
  Row(4, {"结束"});
  request.YearText = "2020";
  request.MonthText = "03";
  // The blanks around the title are kept, so the text is the year, the month and then this string
  // unchanged.
  request.TitleText = " 月度 ";
  const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->TitleRow.value(), 2);
  EXPECT_EQ(layout->TitleColumn.value(), 2);
  EXPECT_EQ(layout->TitleCellText, "2020年03月 月度 ");
  EXPECT_EQ(layout->SelectList, "[X]  AS B");  // neither title is a field
}

TEST_F(SummaryScan, TheTraditionalEditionReadsItsOwnMarkWords) {
  ui::SetEdition(ui::Edition::Traditional);
  Row(1, {"[标题]", "[標題]", "结束", "結束"});
  Row(2, {"行基准点"});
  Row(3, {"行基準點", "[P]"});
  Row(4, {"结束"});
  Row(5, {"結束"});
  const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
  ASSERT_TRUE(layout.has_value());
  // The simplified end words in C1 and A4 are passed over. The traditional ones in D1 and A5 end
  // the layout, giving column 3 and row 4.
  EXPECT_EQ(layout->LastColumn.value(), 3);
  EXPECT_EQ(layout->LastRow.value(), 4);
  EXPECT_EQ(layout->BaseRow.value(), 3);
  EXPECT_EQ(layout->TitleColumn.value(), 2);
  EXPECT_EQ(layout->TitleCellText, "2024年03月考勤汇总");
  EXPECT_EQ(Text(2, 1), "行基准点");  // the other edition's word is plain text
}

TEST_F(SummaryScan, WithoutATitlePlaceholderThereIsNoTitle) {
  Row(1, {"行基准点", "[P]", "结束"});
  Row(2, {"结束"});
  const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
  ASSERT_TRUE(layout.has_value());
  // Rows and columns count from 1, so 0 can stand for no title. Unlike a missing mark, this shows
  // no box and does not refuse the template.
  EXPECT_EQ(layout->TitleRow.value(), 0);
  EXPECT_EQ(layout->TitleColumn.value(), 0);
  EXPECT_EQ(layout->TitleCellText, "");
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SummaryScan, ATemplateWithoutFieldsShowsItsBoxAndGoesOn) {
  Row(1, {"[未知]", "[标题]", "结束"});
  Row(2, {"行基准点", "序号"});
  Row(3, {"结束"});
  const std::optional<SummaryLayout> layout = ScanSummaryTemplate(sheet, request);
  // The box does not end the scan: a layout still comes back, and its empty select list is what
  // tells the caller that nothing can be queried.
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->SelectList, "");
  EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{kNoFieldBox});
}

}  // namespace
}  // namespace kq::tallysheet
