/*
 * Checks how edits of a workbook reach beyond the sheet they are made on. Row inserts and deletes
 * must rewrite the formulas of both sheets and the defined names, and the result is compared with
 * fixed texts or with the plain formula edits applied to every name. Other tests change names,
 * limits and scopes between edits, because the workbook may skip names an edit cannot reach and
 * must notice when that knowledge is out of date. The last ones cover the sheet list with its
 * revision, and the ids handed out by the style table.
 */
#include "platform/workbook/workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/reference_edit.h"

namespace kq::workbook {
namespace {

// Gives "(none)" for a missing cell and for one without a formula, so a failed expectation prints
// a readable text where std::get would throw.
std::string FormulaAt(const Worksheet& s, int r, int c) {
  const Cell* cell = s.FindCell(r, c);
  if (!cell || !std::holds_alternative<Formula>(cell->value)) return "(none)";
  return std::get<Formula>(cell->value).text;
}

// Two sheets whose formulas point at themselves and at each other, with names local to either
// sheet or to the workbook, so one edit shows both what must move and what must stay.
class WorkbookRows : public ::testing::Test {
 protected:
  void SetUp() override {
    // This reference is still used after "Other" is added, so adding a sheet must not move the
    // ones already there.
    Worksheet& data = book.AddSheet("Data");
    Worksheet& other = book.AddSheet("Other");
    data.SetValue(1, 1, Formula{"=SUM(B5:B9)", {}});
    data.SetValue(12, 1, Formula{"=$B$5+B10+Other!B5", {}});
    // The plain B5 belongs to "Other" itself, while data!B20 in lower case still means the sheet
    // "Data".
    other.SetValue(1, 1, Formula{"=Data!B5+B5+data!B20", {}});
    other.SetValue(2, 1, Formula{"=SUM(Data!$5:$9)", {}});
    // The second field is the index of the sheet a name is local to, and -1 stands for the whole
    // workbook.
    book.names.push_back({"Print_Area", 0, "Data!$A$1:$H$40", false, true});
    book.names.push_back({"Print_Titles", 1, "Other!$1:$3", false, true});
    book.names.push_back({"Rate", -1, "Data!$C$7", false, false});
  }
  Workbook book;
};

TEST_F(WorkbookRows, InsertAdjustsEverySheetAndName) {
  // Two rows go in before row 7, so row 7 and those below move by 2: in B5:B9 the start stays and
  // the end becomes 11.
  book.InsertRows(0, 7, 2);
  const Worksheet& data = book.Sheet(0);
  const Worksheet& other = book.Sheet(1);
  EXPECT_EQ(FormulaAt(data, 1, 1), "=SUM(B5:B11)");
  EXPECT_EQ(FormulaAt(data, 14, 1), "=$B$5+B12+Other!B5") << "the formula's own cell moved too";
  EXPECT_EQ(FormulaAt(other, 1, 1), "=Data!B5+B5+data!B22");
  EXPECT_EQ(FormulaAt(other, 2, 1), "=SUM(Data!$5:$11)");
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$H$42");
  EXPECT_EQ(book.names[1].formula, "Other!$1:$3");
  // Row 7 is the very row inserted at, and a reference to it moves too, to row 9.
  EXPECT_EQ(book.names[2].formula, "Data!$C$9");
}

TEST_F(WorkbookRows, DeleteMakesRefErrorsAndShrinks) {
  book.DeleteRows(0, 5, 3);  // Data rows 5..7
  const Worksheet& data = book.Sheet(0);
  const Worksheet& other = book.Sheet(1);
  // Rows 8 and 9 are what is left of B5:B9, and they become 5 and 6.
  EXPECT_EQ(FormulaAt(data, 1, 1), "=SUM(B5:B6)");
  // The cell moved from row 12 to 9. Its $B$5 lay in the deleted rows and is lost, B10 becomes B7,
  // and the reference to "Other" is untouched.
  EXPECT_EQ(FormulaAt(data, 9, 1), "=#REF!+B7+Other!B5");
  EXPECT_EQ(FormulaAt(other, 1, 1), "=Data!#REF!+B5+data!B17");
  EXPECT_EQ(FormulaAt(other, 2, 1), "=SUM(Data!$5:$6)");
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$H$37");
  // A lost reference keeps its sheet prefix, here and in the formula on "Other".
  EXPECT_EQ(book.names[2].formula, "Data!#REF!");
}

TEST_F(WorkbookRows, EditsOnTheOtherSheetLeaveDataAlone) {
  // The edit is now on "Other": its plain B5 moves to B6 and its first formula to row 2, while
  // references to "Data" stay.
  book.InsertRows(1, 1, 1);
  EXPECT_EQ(FormulaAt(book.Sheet(0), 12, 1), "=$B$5+B10+Other!B6");
  EXPECT_EQ(FormulaAt(book.Sheet(1), 2, 1), "=Data!B5+B6+data!B20");
  EXPECT_EQ(book.names[1].formula, "Other!$2:$4");
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$H$40");
}

TEST_F(WorkbookRows, RefusesRowsOutsideTheSheet) {
  // Row 0 and a count of 0 are too small. Two rows from 65536 would end at 65537, one past the
  // grid, and row 65537 starts beyond it.
  for (auto [row, count] : {std::pair{0, 1}, {1, 0}, {65536, 2}, {65537, 1}}) {
    try {
      book.InsertRows(0, row, count);
      ADD_FAILURE() << row << "," << count;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
    }
    EXPECT_THROW(book.DeleteRows(0, row, count), RuntimeError);
  }
  // There are just two sheets, so index 5 is refused as well.
  EXPECT_THROW(book.InsertRows(5, 1, 1), RuntimeError);
  // The refused edits must leave the formulas as they were.
  EXPECT_EQ(FormulaAt(book.Sheet(0), 1, 1), "=SUM(B5:B9)");
}

// Names skipped because they cannot reach an edit must end as the full edit of every name
// leaves them, through inserts and deletes on both sheets, above, inside and below them.
TEST(WorkbookNames, RowEditsLeaveEveryNameAsTheFullEditDoes) {
  Workbook book;
  book.AddSheet("Data");
  book.AddSheet("Other");
  // Each entry is a shape that could be skipped wrongly: whole columns, a reversed area, two areas
  // in one text, a lost reference, a reference without a sheet, or a text that does not parse.
  const std::vector<DefinedName> names = {
      {"Above", -1, "Data!$A$1:$H$3", false, false},
      {"Below", -1, "Data!$C$50", false, false},
      {"Spanning", -1, "Data!$A$5:$H$40", false, false},
      {"OtherSheet", -1, "Other!$B$2:$B$90", false, false},
      {"WholeColumns", -1, "Data!$A:$C", false, false},
      {"Print_Titles", 0, "Data!$1:$3", false, true},
      {"Print_Area", 0, "Data!$A$1:$H$40", false, true},
      {"Print_Titles", 1, "Other!$2:$4", false, true},
      {"LocalUnqualified", 0, "$B$10", false, false},
      {"BookUnqualified", -1, "$B$10", false, false},
      {"Gone", -1, "Data!#REF!", false, false},
      {"OfAName", -1, "Above*2+Data!$D$20", false, false},
      {"TwoAreas", -1, "Data!$A$1:$B$2,data!$A$30:$B$31", false, false},
      {"Reversed", -1, "Data!$B$45:$A$12", false, false},
      {"Unreadable", -1, "Data!$A$60 ` 1", false, false},
  };
  book.names = names;
  // These texts follow the names on their own, edited by the formula functions without any
  // skipping.
  std::vector<std::string> expected;
  for (const DefinedName& n : names) expected.push_back(n.formula);
  struct Step {
    bool insert;
    size_t sheet;
    int row, count;
  };
  // The steps build on each other. "Above" starts at rows 1 to 3, deleting row 2 leaves 1 to 2,
  // and inserting at row 1 gives 2 to 3. The last insert ends exactly at row 65536 and is accepted
  // since the sheet has no cells to push off.
  const Step steps[] = {{true, 0, 4, 1},   {true, 0, 45, 3}, {true, 0, 100, 2}, {false, 0, 2, 1},
                        {true, 1, 3, 2},   {false, 0, 30, 5}, {true, 0, 1, 1},  {false, 1, 95, 1},
                        {true, 0, 11, 1},  {false, 0, 40, 30}, {true, 0, 65530, 7}};
  for (const Step& step : steps) {
    const std::string sheetName = book.Sheet(step.sheet).name();
    for (size_t i = 0; i < names.size(); ++i) {
      // References without a sheet belong to the edited sheet only if the name is local to it. A
      // scope of -1 never matches an index, so workbook names keep theirs.
      const ReferenceScope scope{sheetName, names[i].sheetScope == static_cast<int>(step.sheet)};
      auto text = step.insert
                      ? InsertRowsInFormula(expected[i], scope, step.row, step.count, kXlsLimits)
                      : DeleteRowsInFormula(expected[i], scope, step.row, step.count, kXlsLimits);
      // No text returned means the edit changed nothing, so the expected formula stays.
      if (text) expected[i] = *text;
    }
    if (step.insert)
      book.InsertRows(step.sheet, step.row, step.count);
    else
      book.DeleteRows(step.sheet, step.row, step.count);
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(book.names[i].formula, expected[i])
          << names[i].name << " after " << (step.insert ? "inserting " : "deleting ")
          << step.count << " at " << step.sheet << ":" << step.row;
  }
  // What the edits did, beside the full edit's word for it.
  EXPECT_EQ(book.names[0].formula, "Data!$A$2:$H$3");
  EXPECT_EQ(book.names[4].formula, "Data!$A:$C");
  // The name has workbook scope, so its plain $B$10 stays although rows were inserted above row
  // 10.
  EXPECT_EQ(book.names[9].formula, "$B$10");
  // A formula that cannot be read is left whole, even though row 60 lies below several of the
  // edits.
  EXPECT_EQ(book.names[14].formula, "Data!$A$60 ` 1");
}

// A name an edit moved reaches as far as it now does: the next edit just below it counts.
TEST(WorkbookNames, ANameMovedByAnEditIsFollowedToItsNewRows) {
  Workbook book;
  book.AddSheet("Data");
  book.names.push_back({"Block", -1, "Data!$A$5:$A$10", false, false});
  book.InsertRows(0, 4, 1);
  EXPECT_EQ(book.names[0].formula, "Data!$A$6:$A$11");
  // Row 11 became the name's last row through the insert before. If its old end, 10, were still
  // remembered, this edit would skip it.
  book.InsertRows(0, 11, 1);
  EXPECT_EQ(book.names[0].formula, "Data!$A$6:$A$12");
  book.DeleteRows(0, 1, 2);
  EXPECT_EQ(book.names[0].formula, "Data!$A$4:$A$10");
  // After two rows are deleted from the top the area ends at row 10, so this delete takes its last
  // row.
  book.DeleteRows(0, 10, 1);
  EXPECT_EQ(book.names[0].formula, "Data!$A$4:$A$9");
  // The area now ends at row 9, and an insert right below it must not stretch it.
  book.InsertRows(0, 10, 1);
  EXPECT_EQ(book.names[0].formula, "Data!$A$4:$A$9");
}

// What the edits keep of a name between edits must not outlive the name as it was.
TEST(WorkbookNames, NamesChangedBetweenEditsAreReadAfresh) {
  Workbook book;
  book.AddSheet("Data");
  book.names.push_back({"Top", -1, "Data!$A$1:$A$3", false, false});
  book.names.push_back({"Far", -1, "Data!$A$200", false, false});
  // "Top" ends at row 3 and is out of reach, while "Far" moves from 200 to 201.
  book.InsertRows(0, 10, 1);
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$A$3");
  EXPECT_EQ(book.names[1].formula, "Data!$A$201");

  // The field is written directly, with no call that tells the workbook, so the next edit has to
  // notice the new text by itself.
  book.names[0].formula = "Data!$A$1:$A$30";  // now reaches the rows below
  book.InsertRows(0, 10, 1);
  EXPECT_EQ(book.names[0].formula, "Data!$A$1:$A$31");

  // What was kept for the first place described "Top". "Far" went to 202 in the last insert and
  // must reach 203 in the next.
  book.names.erase(book.names.begin());  // "Far" takes the first place
  book.InsertRows(0, 10, 1);
  EXPECT_EQ(book.names[0].formula, "Data!$A$203");

  // Beyond the .xls grid "XFD100" is a name; in the .xlsx grid, a cell the rows move.
  book.names.push_back({"Wide", 0, "XFD100", false, false});
  book.InsertRows(0, 10, 1);
  EXPECT_EQ(book.names[1].formula, "XFD100");
  // The name's text stays the same and just the grid changes, so a reading kept for the old limits
  // must be dropped.
  book.SetLimits(kXlsxLimits);
  book.InsertRows(0, 10, 1);
  EXPECT_EQ(book.names[1].formula, "XFD101");

  // Here the scope alone changes, which also has to undo what was kept.
  book.names[1].sheetScope = -1;  // unqualified references of a workbook name stay
  book.InsertRows(0, 10, 1);
  EXPECT_EQ(book.names[1].formula, "XFD101");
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
  // The new sheet takes index 1, so the local name of "Two" goes from scope 1 to 2 and that of
  // "One" keeps 0.
  book.InsertSheet(1, std::make_unique<Worksheet>("New"));
  EXPECT_EQ(book.Sheet(1).name(), "New");
  EXPECT_EQ(book.names[0].sheetScope, 2);
  EXPECT_EQ(book.names[1].sheetScope, 0);
  EXPECT_EQ(book.activeSheet, 2) << "the same sheet stays active";
  // Removing "One" takes its local name with it. The other name's scope and the active sheet both
  // drop from 2 to 1.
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
  // Zero is put in the set beforehand, so three distinct values prove that neither workbook starts
  // with it.
  std::set<uint64_t> seen{0, book.sheetListRevision(), other.sheetListRevision()};
  EXPECT_EQ(seen.size(), 3u) << "two workbooks, two values, neither 0";
  // Holds the workbook by reference, so the loop reads the revision of the one the change was made
  // on.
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
    // The address is taken before the change, because a handle may keep a pointer to the value and
    // read it later.
    const uint64_t* const where = &c.changed.sheetListRevision();
    c.make();
    EXPECT_EQ(&c.changed.sheetListRevision(), where) << c.name << ": the value stays in place";
    // One set serves both workbooks, so a value already used by either makes the insertion fail.
    EXPECT_TRUE(seen.insert(c.changed.sheetListRevision()).second)
        << c.name << ": a value seen before";
  }
  const uint64_t before = book.sheetListRevision();
  book.Sheet(0).SetName("Renamed");
  book.InsertRows(0, 1, 2);
  book.Sheet(1).SetValue(1, 1, 2.0);
  EXPECT_EQ(book.sheetListRevision(), before) << "the sheets' contents and names are not the list";
  // Two sheets are left by now, so index 9 does not exist.
  EXPECT_THROW(book.RemoveSheet(9), RuntimeError);
  EXPECT_EQ(book.sheetListRevision(), before) << "a refused removal changes nothing";
}

TEST(StyleTableTest, EqualStylesShareOneId) {
  StyleTable t;
  // A new table already holds the default style, which is why interning a plain one gives 0.
  EXPECT_EQ(t.size(), 1u);
  const CellStyle plain;
  EXPECT_EQ(t.Intern(plain), 0u);
  CellStyle bold;
  bold.font.weight = 700;
  CellStyle framed;
  framed.borders.top.line = BorderLine::Thin;
  StyleId b = t.Intern(bold), f = t.Intern(framed);
  EXPECT_NE(b, f);
  EXPECT_EQ(t.Intern(bold), b);
  EXPECT_EQ(t.Get(f), framed);
  // The copy is taken with three styles. One added later to the original must not appear in it,
  // and it must still find the framed style under the id known before.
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
