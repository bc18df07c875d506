// Reading template cells and the search for the two end marks, on a real sheet.
#include "template/end_marks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "template/cell_text.h"
#include "tests/platform/excel/excel_fixture.h"

namespace kq::common {
namespace {

const std::string kMark = "结束";

using TemplateCells = excel::ExcelTest;

// Only ordinary blanks at the ends are trimmed; tabs and full-width spaces stay and keep a cell
// from matching a mark. Whole numbers read without a decimal point, so 7.0 becomes 7.
TEST_F(TemplateCells, ReadAsTrimmedText) {
  const struct {
    Variant value;
    std::string text;
  } cases[] = {
      {Variant(), ""},
      {Variant("  结束  "), "结束"},
      {Variant("　结束"), "　结束"},  // a full-width space is no blank
      {Variant("\t结束"), "\t结束"},
      {Variant(7.0), "7"},
      {Variant(8.5), "8.5"},
      {Variant("[工号] "), "[工号]"},
  };
  for (const auto& c : cases) {
    sheet.Cells(2, 3).SetValue(c.value);
    EXPECT_EQ(ReadCellText(sheet, 2, 3), c.text) << c.text;
  }
}

// The result is the column before the mark: a mark in column 8 gives 7 and one in column 1 gives
// 0. When none of the first 255 cells matches exactly after trimming, it is -1.
TEST_F(TemplateCells, ColumnEndMarkIsTheFirstCellOfRowOneThatReadsAsTheMark) {
  const struct {
    int column;
    const char* text;
    int lastColumn;
  } cases[] = {
      {1, "结束", 0},        {8, "结束", 7},       {8, "  结束 ", 7},
      {255, "结束", 254},    {256, "结束", -1},    {8, "结束。", -1},
      {8, "结束x", -1},      {8, "x结束", -1},     {8, "結束", -1},
  };
  for (const auto& c : cases) {
    // The mark of the case before must go. The first case puts one in column 1, which would make
    // every later search end at 0.
    sheet.Rows("1:2").Delete();
    sheet.Cells(1, c.column).SetValue(Variant(c.text));
    sheet.Cells(2, 1).SetValue(Variant(kMark));  // column 1 below row 1 plays no part
    EXPECT_EQ(FindColumnEndMark(sheet, kMark).value(), c.lastColumn)
        << c.text << " in column " << c.column;
  }
}

TEST_F(TemplateCells, RowEndMarkIsTheFirstCellOfColumnOneThatReadsAsTheMark) {
  const struct {
    int row;
    const char* text;
    int lastRow;
  } cases[] = {
      {1, "结束", 0},  {12, "结束 ", 11}, {255, " 结束", 254}, {256, "结束", -1}, {12, "结束.", -1},
  };
  for (const auto& c : cases) {
    // The range reaches past row 256, so the mark placed beyond the search limit is removed as
    // well.
    sheet.Range("A1:B300").SetValue(Variant());
    sheet.Cells(c.row, 1).SetValue(Variant(c.text));
    sheet.Cells(1, 2).SetValue(Variant(kMark));  // row 1 beside column 1 plays no part
    EXPECT_EQ(FindRowEndMark(sheet, kMark).value(), c.lastRow) << c.text << " in row " << c.row;
  }
}

TEST_F(TemplateCells, OneMarkInTheTopLeftCellEndsBoth) {
  // Both searches begin at this cell, so one mark serves them both and leaves neither a row nor a
  // column before it.
  sheet.Cells(1, 1).SetValue(Variant(" 结束"));
  EXPECT_EQ(FindColumnEndMark(sheet, kMark).value(), 0);
  EXPECT_EQ(FindRowEndMark(sheet, kMark).value(), 0);
}

TEST_F(TemplateCells, TheVisitorSeesEveryCellReadBeforeTheMarkOnce) {
  sheet.Cells(2, 1).SetValue(Variant(" 行基准点 "));
  sheet.Cells(3, 1).SetValue(Variant(4.0));
  sheet.Cells(4, 1).SetValue(Variant(kMark));
  sheet.Cells(9, 1).SetValue(Variant(kMark));
  std::vector<std::pair<int, std::string>> seen;
  // The visitor gets the trimmed text. It is not called for the mark's own cell in row 4, and the
  // second mark in row 9 is never reached.
  const Int16 lastRow = FindRowEndMark(sheet, kMark, [&](int row, const std::string& text) {
    seen.emplace_back(row, text);
  });
  EXPECT_EQ(lastRow.value(), 3);
  const std::vector<std::pair<int, std::string>> expected = {{1, ""}, {2, "行基准点"}, {3, "4"}};
  EXPECT_EQ(seen, expected);
}

TEST_F(TemplateCells, WithoutAMarkTheVisitorSeesAllTwoHundredFiftyFivePositions) {
  int count = 0, last = 0;
  EXPECT_EQ(FindColumnEndMark(sheet, kMark, [&](int column, const std::string&) {
              ++count;
              last = column;
            }).value(),
            -1);
  // Position 255 is still read, and empty cells are shown to the visitor like filled ones.
  EXPECT_EQ(count, 255);
  EXPECT_EQ(last, 255);
}

TEST_F(TemplateCells, AVisitorMayClearTheCellItWasShown) {
  sheet.Cells(3, 1).SetValue(Variant("行基准点"));
  sheet.Cells(5, 1).SetValue(Variant(kMark));
  FindRowEndMark(sheet, kMark, [&](int row, const std::string& text) {
    // The scan for base marks relies on this: it empties a cell from within the search that is
    // reading the column.
    if (text == "行基准点") sheet.Cells(row, 1).SetValue(Variant());
  });
  EXPECT_EQ(ReadCellText(sheet, 3, 1), "");
}

}  // namespace
}  // namespace kq::common
