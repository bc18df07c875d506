/*
 * Checks what SameContentAt answers when a block copied earlier is held against an area of a
 * sheet. The fixture fills row 3 of a one-sheet workbook and copies it whole. Two of the tests
 * then insert two rows above, so that the copied content stands in row 5, and go on with either no
 * change or one listed change. The rest compare blocks with other shapes, rows, columns and
 * sheets, where the content alone must decide.
 */
#include "platform/workbook/cell_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/workbook/worksheet.h"

namespace kq::workbook {
namespace {

// Row 3 as a report's model row: a number, a text, a formula without references, a cell
// with a format only, a merged pair and a height of its own.
class SameContent : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = std::make_unique<Workbook>();
    Worksheet& s = book_->AddSheet("Sheet1");
    CellStyle bold;
    bold.font.weight = 700;
    bold_ = book_->styles.Intern(bold);
    s.SetValue(3, 1, 1.5);
    s.SetValue(3, 2, std::string("text"));
    s.SetValue(3, 3, Formula{"=SUM(1,2)", {}});
    s.SetStyle(3, 4, bold_);
    // A zero, so that a case below can put -0.0 in its place: the two compare equal as doubles,
    // yet must count as different content.
    s.SetValue(3, 5, 0.0);
    s.mergedAreas.push_back({3, 6, 3, 7});
    s.MutableRow(3).heightTwips = 400;
    s.MutableRow(3).customHeight = true;
    s.SetValue(9, 1, std::string("below"));
    // Taken last, so that the block holds the values, the format, the merged pair and the row
    // height set above.
    block_ = CopyBlock(s, Row(3));
  }
  // The full width of the grid, not just the filled columns: the cell that a case adds in column
  // 200 must fall inside the compared area.
  static CellRange Row(int r) { return {r, 1, r, kXlsLimits.columns}; }
  Worksheet& sheet() { return book_->Sheet(0); }

  std::unique_ptr<Workbook> book_;
  StyleId bold_ = 0;
  CellBlock block_;
};

TEST_F(SameContent, RowsThatOnlyMovedMatchTheirCopyAsACopyTakenAgainWould) {
  // Two rows go in before row 1 of the first sheet, so row 3 becomes row 5.
  book_->InsertRows(0, 1, 2);
  ASSERT_TRUE(SameContentAt(block_, sheet(), Row(5)));
  const CellBlock again = CopyBlock(sheet(), Row(5));
  EXPECT_EQ(again.cells.size(), block_.cells.size());
  for (size_t i = 0; i < again.cells.size(); ++i) {
    // The copies come from rows 5 and 3, so equal positions show that a block's cells do not
    // depend on where it was taken.
    EXPECT_EQ(again.cells[i].row, block_.cells[i].row);
    EXPECT_EQ(again.cells[i].column, block_.cells[i].column);
    EXPECT_EQ(again.cells[i].cell, block_.cells[i].cell);
  }
  EXPECT_EQ(again.merged, block_.merged);
  EXPECT_EQ(again.rowInfo, block_.rowInfo);
}

TEST_F(SameContent, AnyDifferenceAtTheNewPlaceIsSeen) {
  struct Case {
    const char* what;
    std::function<void(Worksheet&)> change;
  };
  const Case cases[] = {
      {"a value", [](Worksheet& s) { s.SetValue(5, 1, 2.5); }},
      {"a text", [](Worksheet& s) { s.SetValue(5, 2, std::string("other")); }},
      {"minus zero for zero", [](Worksheet& s) { s.SetValue(5, 5, -0.0); }},
      {"a formula's text", [](Worksheet& s) { s.SetValue(5, 3, Formula{"=SUM(1,3)", {}}); }},
      {"a formula's result", [](Worksheet& s) { s.SetValue(5, 3, Formula{"=SUM(1,2)", 3.0}); }},
      {"a format", [this](Worksheet& s) { s.SetStyle(5, 1, bold_); }},
      {"a cell more", [](Worksheet& s) { s.SetValue(5, 200, 1.0); }},
      {"a cell less", [](Worksheet& s) { s.ClearCell(5, 4); }},
      {"the merged areas", [](Worksheet& s) { s.mergedAreas.clear(); }},
      {"the row's height", [](Worksheet& s) { s.MutableRow(5).heightTwips = 300; }},
      {"a formula rewritten in place", [](Worksheet& s) {
         s.RewriteFormulas(0, [](const std::string&) { return std::optional<std::string>("=SUM(1,4)"); });
       }},
      {"a value changed and changed back", [](Worksheet& s) {
         // The first two calls leave column 1 as it was copied. The text in column 2 is what
         // differs, and it must still be found.
         s.SetValue(5, 1, 2.5);
         s.SetValue(5, 1, 1.5);
         s.SetValue(5, 2, std::string("other"));
       }},
  };
  for (const Case& c : cases) {
    // Builds a new workbook and block for each case. Without it the changes and the inserted rows
    // would add up, and row 5 would no longer hold the copied row.
    SetUp();
    book_->InsertRows(0, 1, 2);
    c.change(sheet());
    EXPECT_FALSE(SameContentAt(block_, sheet(), Row(5))) << c.what;
  }
}

TEST_F(SameContent, AnotherShapeOrPlaceDoesNotMatch) {
  EXPECT_FALSE(SameContentAt(block_, sheet(), {3, 1, 4, kXlsLimits.columns}));  // two rows
  EXPECT_FALSE(SameContentAt(block_, sheet(), Row(9)));                 // other cells
  EXPECT_FALSE(SameContentAt(block_, sheet(), Row(4)));                 // nothing there
  EXPECT_TRUE(SameContentAt(block_, sheet(), Row(3)));
}

// Rows known unchanged since the copy say nothing of other columns or of another sheet:
// those are compared cell by cell.
TEST_F(SameContent, UnchangedRowsVouchOnlyForTheColumnsAndTheSheetCopied) {
  Worksheet& s = sheet();
  s.SetValue(3, 20, 1.5);  // the same as A3
  const CellBlock first = CopyBlock(s, {3, 1, 3, 1});
  EXPECT_TRUE(SameContentAt(first, s, {3, 1, 3, 1}));
  EXPECT_TRUE(SameContentAt(first, s, {3, 20, 3, 20})) << "the same content elsewhere";
  EXPECT_FALSE(SameContentAt(first, s, {3, 2, 3, 2})) << "the same row, another cell";

  const CellBlock whole = CopyBlock(s, Row(3));
  Worksheet copy(s);
  EXPECT_TRUE(SameContentAt(whole, copy, Row(3))) << "a copy of the sheet, read cell by cell";
  copy.SetValue(3, 2, std::string("changed"));
  EXPECT_FALSE(SameContentAt(whole, copy, Row(3)));
  EXPECT_TRUE(SameContentAt(whole, s, Row(3))) << "the original is untouched";

  Worksheet a("A"), b("B");  // rows changed alike in two sheets, with other values
  a.SetValue(1, 1, 1.0);
  b.SetValue(1, 1, 2.0);
  EXPECT_FALSE(SameContentAt(CopyBlock(a, {1, 1, 1, 1}), b, {1, 1, 1, 1}));
}

}  // namespace
}  // namespace kq::workbook
