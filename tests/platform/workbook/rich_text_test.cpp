// Rich text: the runs of a text stay with its cell through every way a cell is stored,
// read, moved and copied, and go when the cell takes another value.
#include <gtest/gtest.h>

#include "platform/workbook/cell_block.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"

namespace kq::workbook {
namespace {

Font Red() {
  Font f;
  f.colour = 10;
  f.weight = 700;
  return f;
}
Font Song() {
  Font f;
  f.name = "宋体";
  f.heightTwips = 320;
  return f;
}

// "考勤 Report": the Chinese word in 宋体 16, " Report" in bold red.
const std::string kTitle = "考勤 Report";
const TextRuns kRuns = {{0, Song()}, {6, Red()}};

Cell Title(StyleId style = 0) { return Cell{kTitle, style, kRuns}; }

TEST(RichText, EveryReadOfTheCellShowsItsRuns) {
  Worksheet s("S");
  s.SetCell(2, 3, Title(4));
  ASSERT_NE(s.FindCell(2, 3), nullptr);
  EXPECT_EQ(*s.FindCell(2, 3), Title(4));
  EXPECT_EQ(s.CopyCell(2, 3), Title(4));
  CellView v = s.ViewCell(2, 3);
  EXPECT_EQ(v.kind, CellView::Kind::Text) << "rich text reads as text everywhere";
  ASSERT_NE(v.text, nullptr);
  EXPECT_EQ(*v.text, kTitle);
  ASSERT_NE(v.runs, nullptr);
  EXPECT_EQ(*v.runs, kRuns);
  int seen = 0;
  s.ForEachCell([&](int, int, const Cell& c) {
    EXPECT_EQ(c, Title(4));
    ++seen;
  });
  EXPECT_EQ(seen, 1);
  s.SetValue(2, 4, std::string("plain"));
  EXPECT_EQ(s.ViewCell(2, 4).runs, nullptr) << "a plain text has no runs";
}

TEST(RichText, AnotherValueDropsTheRunsAndKeepsTheStyle) {
  struct Case {
    const char* what;
    CellValue value;
  };
  const Case cases[] = {{"a new text", std::string("new")},
                        {"a number", 12.5},
                        {"a formula", Formula{"=1+1", {}}},
                        {"nothing", CellValue{}}};
  for (const Case& c : cases) {
    Worksheet s("S");
    s.SetCell(1, 1, Title(3));
    s.SetValue(1, 1, c.value);
    ASSERT_NE(s.FindCell(1, 1), nullptr) << c.what << ": the style keeps the cell";
    EXPECT_EQ(*s.FindCell(1, 1), (Cell{c.value, 3})) << c.what;
  }
  // Runs given with a value that is no text mean nothing.
  Worksheet s("S");
  s.SetCell(1, 1, Cell{7.0, 0, kRuns});
  EXPECT_EQ(*s.FindCell(1, 1), (Cell{7.0, 0})) << "runs belong to texts only";
}

TEST(RichText, RunsMoveWithRowsAndStayInCopiesOfTheSheet) {
  Worksheet s("S");
  s.SetCell(3, 1, Title());
  s.SetCell(5, 2, Title(1));
  s.ShiftRowsDown(2, 4);
  EXPECT_EQ(s.CopyCell(7, 1), Title());
  s.RemoveRows(1, 6);
  EXPECT_EQ(s.CopyCell(1, 1), Title());
  EXPECT_EQ(s.CopyCell(3, 2), Title(1));
  Worksheet copy(s);
  s.SetValue(1, 1, std::string("changed"));
  EXPECT_EQ(copy.CopyCell(1, 1), Title()) << "the copy is deep";
  // A freed rich text's place is taken by the next one, not mixed with it.
  s.SetCell(1, 1, Cell{std::string("x"), 0, {{0, Red()}}});
  EXPECT_EQ(s.CopyCell(1, 1), (Cell{std::string("x"), 0, {{0, Red()}}}));
  EXPECT_EQ(s.CopyCell(3, 2), Title(1));
}

TEST(RichText, CopiedAndPastedBlocksKeepTheRunsInAnotherWorkbook) {
  Workbook from, to;
  Worksheet& source = from.AddSheet("A");
  CellStyle centred;
  centred.alignment.horizontal = HorizontalAlign::Centre;
  StyleId style = from.styles.Intern(centred);
  source.SetCell(1, 1, Title(style));
  std::vector<std::pair<int, Cell>> row = {{2, Title()}, {3, Cell{1.0, 0}}};
  source.SetCellsInRow(2, row);
  CellBlock block = CopyBlock(source, {1, 1, 2, 3});
  Worksheet& target = to.AddSheet("B");
  PasteBlock(block, from.styles, to, target, 10, 4, false);
  std::optional<Cell> title = target.CopyCell(10, 4);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->runs, kRuns);
  EXPECT_EQ(to.styles.Get(title->style), centred);
  EXPECT_EQ(target.CopyCell(11, 5), Title());
  EXPECT_EQ(target.CopyCell(11, 6), (Cell{1.0, 0}));
}

}  // namespace
}  // namespace kq::workbook
