#include "platform/workbook/workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/basic/runtime_error.h"

namespace kq::workbook {
namespace {

std::string FormulaAt(const Worksheet& s, int r, int c) {
  const Cell* cell = s.FindCell(r, c);
  if (!cell || !std::holds_alternative<Formula>(cell->value)) return "(none)";
  return std::get<Formula>(cell->value).text;
}

class WorkbookRows : public ::testing::Test {
 protected:
  void SetUp() override {
    Worksheet& data = book.AddSheet("Data");
    Worksheet& other = book.AddSheet("Other");
    data.SetValue(1, 1, Formula{"=SUM(B5:B9)", {}});
    data.SetValue(12, 1, Formula{"=$B$5+B10+Other!B5", {}});
    other.SetValue(1, 1, Formula{"=Data!B5+B5+data!B20", {}});
    other.SetValue(2, 1, Formula{"=SUM(Data!$5:$9)", {}});
    book.names.push_back({"Print_Area", 0, "Data!$A$1:$H$40", false, true});
    book.names.push_back({"Print_Titles", 1, "Other!$1:$3", false, true});
    book.names.push_back({"Rate", -1, "Data!$C$7", false, false});
  }
  Workbook book;
};

TEST_F(WorkbookRows, InsertAdjustsEverySheetAndName) {
  book.InsertRows(0, 7, 2);
  const Worksheet& data = book.Sheet(0);
  const Worksheet& other = book.Sheet(1);
  EXPECT_EQ(FormulaAt(data, 1, 1), "=SUM(B5:B11)");
  EXPECT_EQ(FormulaAt(data, 14, 1), "=$B$5+B12+Other!B5") << "the formula's own cell moved too";
  EXPECT_EQ(FormulaAt(other, 1, 1), "=Data!B5+B5+data!B22");
  EXPECT_EQ(FormulaAt(other, 2, 1), "=SUM(Data!$5:$11)");
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$H$42");
  EXPECT_EQ(book.names[1].formula, "Other!$1:$3");
  EXPECT_EQ(book.names[2].formula, "Data!$C$9");
}

TEST_F(WorkbookRows, DeleteMakesRefErrorsAndShrinks) {
  book.DeleteRows(0, 5, 3);  // Data rows 5..7
  const Worksheet& data = book.Sheet(0);
  const Worksheet& other = book.Sheet(1);
  EXPECT_EQ(FormulaAt(data, 1, 1), "=SUM(B5:B6)");
  EXPECT_EQ(FormulaAt(data, 9, 1), "=#REF!+B7+Other!B5");
  EXPECT_EQ(FormulaAt(other, 1, 1), "=Data!#REF!+B5+data!B17");
  EXPECT_EQ(FormulaAt(other, 2, 1), "=SUM(Data!$5:$6)");
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$H$37");
  EXPECT_EQ(book.names[2].formula, "Data!#REF!");
}

TEST_F(WorkbookRows, EditsOnTheOtherSheetLeaveDataAlone) {
  book.InsertRows(1, 1, 1);
  EXPECT_EQ(FormulaAt(book.Sheet(0), 12, 1), "=$B$5+B10+Other!B6");
  EXPECT_EQ(FormulaAt(book.Sheet(1), 2, 1), "=Data!B5+B6+data!B20");
  EXPECT_EQ(book.names[1].formula, "Other!$2:$4");
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$H$40");
}

TEST_F(WorkbookRows, RefusesRowsOutsideTheSheet) {
  for (auto [row, count] : {std::pair{0, 1}, {1, 0}, {65536, 2}, {65537, 1}}) {
    try {
      book.InsertRows(0, row, count);
      ADD_FAILURE() << row << "," << count;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
    }
    EXPECT_THROW(book.DeleteRows(0, row, count), RuntimeError);
  }
  EXPECT_THROW(book.InsertRows(5, 1, 1), RuntimeError);
  EXPECT_EQ(FormulaAt(book.Sheet(0), 1, 1), "=SUM(B5:B9)");
}

TEST(WorkbookSheets, FindInsertAndRemoveKeepNamesAndActiveSheet) {
  Workbook book;
  book.AddSheet("One");
  book.AddSheet("Two");
  book.names.push_back({"Print_Area", 1, "Two!$A$1:$B$2", false, true});
  book.names.push_back({"Print_Area", 0, "One!$A$1:$B$2", false, true});
  book.activeSheet = 1;
  EXPECT_EQ(book.FindSheet("two"), 1);
  EXPECT_EQ(book.FindSheet("Three"), -1);
  book.InsertSheet(1, std::make_unique<Worksheet>("New"));
  EXPECT_EQ(book.Sheet(1).name(), "New");
  EXPECT_EQ(book.names[0].sheetScope, 2);
  EXPECT_EQ(book.names[1].sheetScope, 0);
  EXPECT_EQ(book.activeSheet, 2) << "the same sheet stays active";
  book.RemoveSheet(0);
  ASSERT_EQ(book.names.size(), 1u);
  EXPECT_EQ(book.names[0].sheetScope, 1);
  EXPECT_EQ(book.activeSheet, 1);
  EXPECT_EQ(book.palette[0], 0x000000u);
  EXPECT_EQ(book.palette[2], 0xFF0000u);
}

// Every change of the sheet list gives a value no workbook of the process has had, so a
// handle comparing it cannot mistake a later list, or another workbook's, for the one it saw.
TEST(WorkbookSheets, EveryChangeOfTheSheetListGivesANewRevision) {
  Workbook book, other;
  std::set<uint64_t> seen{0, book.sheetListRevision(), other.sheetListRevision()};
  EXPECT_EQ(seen.size(), 3u) << "two workbooks, two values, neither 0";
  struct Change {
    const char* name;
    Workbook& changed;
    std::function<void()> make;
  };
  const std::vector<Change> changes = {
      {"added", book, [&] { book.AddSheet("One"); }},
      {"added again", book, [&] { book.AddSheet("Two"); }},
      {"inserted", book, [&] { book.InsertSheet(0, std::make_unique<Worksheet>("Three")); }},
      {"removed", book, [&] { book.RemoveSheet(1); }},
      {"renewed by its owner", book, [&] { book.RenewSheetListRevision(); }},
      {"another workbook's sheet added", other, [&] { other.AddSheet("One"); }},
  };
  for (const Change& c : changes) {
    const uint64_t* const where = &c.changed.sheetListRevision();
    c.make();
    EXPECT_EQ(&c.changed.sheetListRevision(), where) << c.name << ": the value stays in place";
    EXPECT_TRUE(seen.insert(c.changed.sheetListRevision()).second)
        << c.name << ": a value seen before";
  }
  const uint64_t before = book.sheetListRevision();
  book.Sheet(0).SetName("Renamed");
  book.InsertRows(0, 1, 2);
  book.Sheet(1).SetValue(1, 1, 2.0);
  EXPECT_EQ(book.sheetListRevision(), before) << "the sheets' contents and names are not the list";
  EXPECT_THROW(book.RemoveSheet(9), RuntimeError);
  EXPECT_EQ(book.sheetListRevision(), before) << "a refused removal changes nothing";
}

TEST(StyleTableTest, EqualStylesShareOneId) {
  StyleTable t;
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(t.Intern(CellStyle{}), 0u);
  CellStyle bold;
  bold.font.weight = 700;
  CellStyle framed;
  framed.borders.top.line = BorderLine::Thin;
  StyleId b = t.Intern(bold), f = t.Intern(framed);
  EXPECT_NE(b, f);
  EXPECT_EQ(t.Intern(bold), b);
  EXPECT_EQ(t.Get(f), framed);
  StyleTable copy = t;
  CellStyle dated;
  dated.numberFormat = "yyyy-mm-dd";
  t.Intern(dated);
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(t.size(), 4u);
  EXPECT_EQ(copy.Intern(framed), f);
}

}  // namespace
}  // namespace kq::workbook
