/*
 * Builds small workbooks in memory, calculates them as a whole with CalculateFormulas, and
 * compares the result of single formula cells with the values Excel gives. One test runs the
 * shared table of formulas; the others build their own sheets for what a table row cannot show:
 * moved cells, calculation order, circles, left-over formulas, name scopes and the clock. Results
 * are a separate object looked up by sheet, row and column, so a workbook changed after a
 * calculation has to be calculated again. Sheets count from 0, rows and columns from 1.
 */
#include "platform/workbook/calc/formula_results.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/basic/clock.h"
#include "platform/workbook/cell_block.h"
#include "tests/platform/workbook/calc_cases.h"

namespace kq::workbook {
namespace {

using testing::CalcCase;

// Writes a result for failure messages. The case numbers are the positions of the alternatives in
// FormulaResult, so reordering that variant means changing them here and in Same.
std::string Show(const FormulaResult& r) {
  switch (r.index()) {
    case 0: return "(left over)";
    case 1: return std::to_string(std::get<double>(r));
    case 2: return "\"" + std::get<std::string>(r) + "\"";
    case 3: return std::get<bool>(r) ? "TRUE" : "FALSE";
    default: return "error " + std::to_string(int(std::get<CellError>(r)));
  }
}

// Two numbers may differ by a relative 1e-12, enough for rounding in a result such as 25.0 / 3.
// The margin shrinks with the values, so an expected 0 is met only by exactly 0. Results of
// different kinds are unequal: the number 1 does not pass for TRUE.
bool Same(const FormulaResult& a, const FormulaResult& b) {
  if (a.index() == 1 && b.index() == 1) {
    double x = std::get<double>(a), y = std::get<double>(b);
    return x == y || std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y));
  }
  return a == b;
}

// A missing result is recorded as a failure and answered with a static error value, so the test
// goes on instead of dereferencing null. The returned reference otherwise points into `results`,
// which must outlive its use.
const FormulaResult& ResultAt(const FormulaResults& results, size_t sheet, int row, int column) {
  const FormulaResult* r = results.Find(sheet, row, column);
  static const FormulaResult kNone = CellError::Null;
  EXPECT_NE(r, nullptr) << "no formula at " << row << "," << column;
  return r ? *r : kNone;
}

// Each case stands in row i + 1 of column B of the third sheet. The column matters:
// =Data!$A$10:$D$10 takes the cell in the formula's own column, B10, and so gives 2.
// libreOfficeAgrees is not consulted here, since only Excel's results count.
TEST(CalculateFormulas, TheTableOfFormulasGivesExcelsResults) {
  // With a fixed clock, =INT(NOW())=TODAY() cannot fail because midnight passes between the two
  // readings.
  SetClock(Date::FromYmdHms(2024, 2, 29, 13, 45, 0));
  Workbook book;
  testing::FillCalcData(book);
  Worksheet& calc = book.AddSheet("Calc");
  std::vector<CalcCase> cases = testing::CalcCases();
  for (size_t i = 0; i < cases.size(); ++i) calc.SetValue(int(i) + 1, 2, Formula{cases[i].formula, {}});
  FormulaResults results = CalculateFormulas(book);
  for (size_t i = 0; i < cases.size(); ++i) {
    const FormulaResult& got = ResultAt(results, 2, int(i) + 1, 2);
    EXPECT_TRUE(Same(got, cases[i].expected))
        << cases[i].formula << ": " << Show(got) << ", Excel gives " << Show(cases[i].expected);
  }
  EXPECT_EQ(ResultAt(results, 0, 2, 7), FormulaResult(CellError::Value)) << "Data!G2 itself";
  ResetClock();
}

TEST(CalculateFormulas, ResultsFollowCellsMovedByRowInsertsAndPastes) {
  Workbook book;
  testing::FillCalcData(book);
  Worksheet& calc = book.AddSheet("Calc");
  calc.SetValue(1, 1, Formula{"=SUM(Data!A1:A2)+Data!$C$3", {}});
  calc.SetValue(2, 1, Formula{"=VLOOKUP(\"banana\",Data!B1:C3,2,FALSE)", {}});
  // Data's old row 2 becomes row 5, so A1:A2 grows to A1:A5, $C$3 becomes $C$6 and the look-up
  // range ends at row 6. The sum stays 10 + 20 + 3 = 33.
  book.InsertRows(0, 2, 3);  // inside both ranges
  // Pushes the two formulas themselves from rows 1 and 2 down to rows 2 and 3, which is where the
  // results are looked up from here on.
  book.InsertRows(2, 1, 1);
  FormulaResults moved = CalculateFormulas(book);
  EXPECT_EQ(ResultAt(moved, 2, 2, 1), FormulaResult(33.0));
  EXPECT_EQ(ResultAt(moved, 2, 3, 1), FormulaResult(2.0));
  // A pasted copy one column to the right reads the columns to the right.
  CellBlock block = CopyBlock(calc, CellRange{2, 1, 3, 1});
  // The relative columns shift by one while $C$6 stays. The sum then covers only texts, which
  // count as nothing, and leaves 3; the look-up searches column C, which holds no "banana".
  PasteBlock(block, book.styles, book, calc, 2, 2, false);
  FormulaResults pasted = CalculateFormulas(book);
  EXPECT_EQ(ResultAt(pasted, 2, 2, 2), FormulaResult(3.0)) << "SUM of the texts of B1:B5, and $C$6";
  EXPECT_EQ(ResultAt(pasted, 2, 3, 2), FormulaResult(CellError::NA)) << "VLOOKUP in C1:D3";
}

TEST(CalculateFormulas, FormulasAreCalculatedAfterTheFormulasTheyRead) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  // Upwards, downwards and across sheets, and a chain too long for recursion.
  s.SetValue(1, 1, Formula{"=A2*2", {}});
  // Followed from the far end: B2 is 3, T!A1 is 1.5 + 3 = 4.5, A3 is 4.5, A2 is 5.5 and A1 is 11.
  s.SetValue(2, 1, Formula{"=A3+1", {}});
  s.SetValue(3, 1, Formula{"=T!A1", {}});
  Worksheet& t = book.AddSheet("T");
  t.SetValue(1, 1, Formula{"=S!B1+S!B2", {}});
  s.SetValue(1, 2, 1.5);
  s.SetValue(2, 2, Formula{"=B1*2", {}});
  const int kChain = 20000;
  // Each row reads the one below it, so going through the sheet from the top meets every formula
  // before its input is known. The stored 1 in the last row ends the chain, and C1 comes to 20000.
  for (int r = 1; r < kChain; ++r) s.SetValue(r, 3, Formula{"=C" + std::to_string(r + 1) + "+1", {}});
  s.SetValue(kChain, 3, 1.0);
  FormulaResults results = CalculateFormulas(book);
  EXPECT_EQ(ResultAt(results, 0, 1, 1), FormulaResult(11.0));
  EXPECT_EQ(ResultAt(results, 0, 1, 3), FormulaResult(double(kChain)));
  // The chain has kChain - 1 formulas, as its last cell is a plain number; the other five are A1,
  // A2, A3, B2 and T!A1.
  EXPECT_EQ(results.calculated(), size_t(kChain - 1 + 5));
  EXPECT_EQ(results.leftOver(), 0u);
}

// In row order column A gives 1e16 + 1 = 1e16, then 0 after -1e16, then 1 from A6. Adding the
// stored numbers first would give 0 + 1 + 1 = 2.
TEST(CalculateFormulas, AggregatesTakeStoredNumbersAndFormulaResultsInRowOrder) {
  // 1e16 + 1 rounds back to 1e16: a sum that took the stored numbers apart from the
  // formulas' results, or left a row out, gives another result than 1.
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  s.SetValue(1, 1, 1e16);
  s.SetValue(2, 1, Formula{"=1", {}});
  s.SetCell(3, 1, Cell{CellValue{}, 1});  // a formatted blank
  s.SetValue(3, 2, "text");
  s.SetValue(4, 1, -1e16);
  s.SetValue(4, 2, true);
  s.SetValue(6, 1, Formula{"=0.5+0.5", {}});
  s.SetCell(300, 3, Cell{CellValue{}, 1});
  s.SetValue(401, 1, Formula{"=1/0", {}});
  s.SetValue(2, 4, CellError::Div0);
  s.SetValue(500, 1, 0.0);  // the used range goes past the areas
  struct Case {
    const char* formula;
    FormulaResult expected;
  };
  // COUNT finds the four numbers in A1, A2, A4 and A6, hence the average 1 / 4. COUNTA adds the
  // text in B3, the logical in B4 and the errors in D2 and A401, which makes 8.
  const Case cases[] = {
      {"=SUM(A1:A6)", 1.0},  // read from the sheet
      {"=SUM(A1:A400)", 1.0},  // long enough to be read from the copied columns
      {"=SUM(A1:B6)", 1.0},  // two columns, row by row
      {"=SUM(A1:C400)", 1.0},
      {"=COUNT(A1:B400)", 4.0},  // the text, the logical and the blanks are not counted
      {"=MIN(A1:A6)", -1e16},
      {"=MAX(A1:A400)", 1e16},
      {"=AVERAGE(A1:A6)", 0.25},
      {"=SUM(C1:C400)", 0.0},  // blanks only
      {"=SUM(D1:D3)", CellError::Div0},  // an error stored in the area
      {"=SUM(A1:D300)", CellError::Div0},
      {"=SUM(A1:A401)", CellError::Div0},  // a formula's error
      {"=COUNT(A1:D401)", 4.0},
      {"=COUNTA(A1:D401)", 8.0},  // the formatted blanks are not counted
      {"=AND(A1:A400)", true},
  };
  // Column F lies outside the areas the cases read, so no case takes part in another's sum or in a
  // circle.
  for (size_t i = 0; i < std::size(cases); ++i) s.SetValue(int(i) + 1, 6, Formula{cases[i].formula, {}});
  FormulaResults results = CalculateFormulas(book);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ResultAt(results, 0, int(i) + 1, 6), cases[i].expected) << cases[i].formula;
}

TEST(CalculateFormulas, CopiesOfOneFormulaReadTheirOwnCells) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  for (int r = 1; r <= 4; ++r) s.SetValue(r, 1, double(r));
  s.SetValue(1, 2, 100.0);
  // One shape down a column, relative rows and an absolute cell.
  for (int r = 1; r <= 4; ++r) s.SetValue(r, 3, Formula{"=A" + std::to_string(r) + "*$B$1", {}});
  // The same text in two places is two shapes: each reads A1.
  s.SetValue(6, 3, Formula{"=A1+1", {}});
  // Seen from C6, A1 is five rows up and two columns left. If E7 reused those offsets it would
  // read C2, which holds 200, and give 201 instead of 2.
  s.SetValue(7, 5, Formula{"=A1+1", {}});
  // Mixed references: the row of $A2 follows the formula, the column of A$1 does.
  s.SetValue(6, 4, Formula{"=SUM($A2:A$1)", {}});
  // The first corner lies below the second; the range still covers A1 to A3, which gives 1 + 2 + 3
  // = 6.
  s.SetValue(7, 4, Formula{"=SUM($A3:A$1)", {}});
  s.SetValue(8, 6, Formula{"=SUM(A:A)", {}});
  s.SetValue(9, 7, Formula{"=SUM(B:B)", {}});
  FormulaResults results = CalculateFormulas(book);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(ResultAt(results, 0, r, 3), FormulaResult(r * 100.0)) << r;
  EXPECT_EQ(ResultAt(results, 0, 6, 3), FormulaResult(2.0));
  EXPECT_EQ(ResultAt(results, 0, 7, 5), FormulaResult(2.0));
  EXPECT_EQ(ResultAt(results, 0, 6, 4), FormulaResult(3.0));
  EXPECT_EQ(ResultAt(results, 0, 7, 4), FormulaResult(6.0));
  EXPECT_EQ(ResultAt(results, 0, 8, 6), FormulaResult(10.0));
  EXPECT_EQ(ResultAt(results, 0, 9, 7), FormulaResult(100.0));
}

TEST(CalculateFormulas, CircularReferencesAreZeroAndTheirReadersUseZero) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  s.SetValue(1, 1, Formula{"=B1+1", {}});
  s.SetValue(1, 2, Formula{"=A1+1", {}});
  s.SetValue(1, 3, Formula{"=A1+5", {}});      // reads the circle, is not in it
  s.SetValue(2, 1, Formula{"=A2*2", {}});      // itself
  s.SetValue(3, 1, Formula{"=SUM(A1:A5)", {}});  // itself through a range
  FormulaResults results = CalculateFormulas(book);
  // The cells of a circle end at 0 itself, not at 0 + 1 from one pass through their formulas.
  EXPECT_EQ(ResultAt(results, 0, 1, 1), FormulaResult(0.0));
  EXPECT_EQ(ResultAt(results, 0, 1, 2), FormulaResult(0.0));
  EXPECT_EQ(ResultAt(results, 0, 1, 3), FormulaResult(5.0));
  EXPECT_EQ(ResultAt(results, 0, 2, 1), FormulaResult(0.0));
  EXPECT_EQ(ResultAt(results, 0, 3, 1), FormulaResult(0.0));
}

TEST(CalculateFormulas, WhatItCannotCalculateIsLeftAndSoIsEveryReaderOfIt) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  const char* leftOver[] = {"=SUMPRODUCT(B1:B2,C1:C2)", "=A1+1", "=SUM(A1:A2)", "=(B1,B2)",
                            "=B1 B2", "=Self!A1+", "=Unclosed(1"};
  int row = 1;
  // Fills rows 1 to 7 and leaves `row` at 8, the row of the first formula that does get a result.
  for (const char* f : leftOver) s.SetValue(row++, 1, Formula{f, {}});
  s.SetValue(row, 1, Formula{"=Nowhere+1", {}});
  s.SetValue(row + 1, 1, Formula{"=Gone!A1", {}});
  s.SetValue(row + 2, 1, Formula{"=ISERROR(A1)", {}});
  FormulaResults results = CalculateFormulas(book);
  for (int r = 1; r < row; ++r)
    EXPECT_EQ(ResultAt(results, 0, r, 1), FormulaResult{}) << leftOver[r - 1];
  EXPECT_EQ(ResultAt(results, 0, row, 1), FormulaResult(CellError::Name)) << "an unknown name";
  EXPECT_EQ(ResultAt(results, 0, row + 1, 1), FormulaResult(CellError::Ref)) << "an unknown sheet";
  EXPECT_EQ(ResultAt(results, 0, row + 2, 1), FormulaResult{}) << "even ISERROR cannot know";
  // The seven formulas of the list and the ISERROR that reads A1 make eight, which is the value of
  // `row`. The #NAME? and #REF! results count as calculated.
  EXPECT_EQ(results.leftOver(), size_t(row));
  EXPECT_EQ(results.Find(0, 1, 2), nullptr) << "no formula there";
}

TEST(CalculateFormulas, TextsLongerThanACellHoldsAreValueErrors) {
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  s.SetValue(1, 1, std::string(20000, 'x'));
  s.SetValue(1, 2, Formula{"=A1&A1", {}});
  // The joined text of 40000 characters is already an error inside the formula, so LEN passes the
  // error on even though its own result would be a short number.
  s.SetValue(1, 3, Formula{"=LEN(CONCATENATE(A1,A1))", {}});
  s.SetValue(1, 4, Formula{"=LEN(A1&LEFT(A1,12767))", {}});
  FormulaResults results = CalculateFormulas(book);
  EXPECT_EQ(ResultAt(results, 0, 1, 2), FormulaResult(CellError::Value));
  EXPECT_EQ(ResultAt(results, 0, 1, 3), FormulaResult(CellError::Value));
  EXPECT_EQ(ResultAt(results, 0, 1, 4), FormulaResult(32767.0)) << "the longest that fits";
}

TEST(CalculateFormulas, NamesAreLookedUpInTheFormulasSheetFirst) {
  Workbook book;
  Worksheet& a = book.AddSheet("A");
  Worksheet& b = book.AddSheet("B");
  a.SetValue(1, 1, 2.0);
  a.SetValue(2, 1, 3.0);
  book.names.push_back({"Part", -1, "A!$A$1", false, false});
  // The second field is the scope: -1 for the whole workbook, otherwise a sheet index. On sheet B
  // this entry hides the one above, so the formula there reads A2 and gives 30, and its lower-case
  // spelling still matches.
  book.names.push_back({"Part", 1, "A!$A$2", false, false});
  book.names.push_back({"Loop", -1, "Loop+1", false, false});
  a.SetValue(1, 2, Formula{"=Part*10", {}});
  b.SetValue(1, 2, Formula{"=part*10", {}});
  b.SetValue(2, 2, Formula{"=Loop", {}});
  FormulaResults results = CalculateFormulas(book);
  EXPECT_EQ(ResultAt(results, 0, 1, 2), FormulaResult(20.0));
  EXPECT_EQ(ResultAt(results, 1, 1, 2), FormulaResult(30.0));
  // Unlike cells in a circle, which become 0, a name defined by itself leaves its reader without a
  // result.
  EXPECT_EQ(ResultAt(results, 1, 2, 2), FormulaResult{}) << "a name that refers to itself";
}

TEST(CalculateFormulas, RowColumnAndTheClock) {
  SetClock(Date::FromYmdHms(2024, 2, 29, 18, 0, 0));
  Workbook book;
  Worksheet& s = book.AddSheet("S");
  s.SetValue(7, 3, Formula{"=ROW()*100+COLUMN()", {}});
  s.SetValue(8, 3, Formula{"=TODAY()", {}});
  s.SetValue(9, 3, Formula{"=NOW()", {}});
  FormulaResults results = CalculateFormulas(book);
  EXPECT_EQ(ResultAt(results, 0, 7, 3), FormulaResult(703.0));
  EXPECT_EQ(ResultAt(results, 0, 8, 3), FormulaResult(45351.0));
  // The whole part is the day's serial number and the fraction is the time: 18 of 24 hours is
  // 0.75.
  EXPECT_EQ(ResultAt(results, 0, 9, 3), FormulaResult(45351.75));
  book.date1904 = true;
  // In the 1904 date system day numbers start 1462 days later, so the same day is 43889. The
  // temporary results live until the end of this statement, long enough for the reference ResultAt
  // returns.
  EXPECT_EQ(ResultAt(CalculateFormulas(book), 0, 8, 3), FormulaResult(45351.0 - 1462));
  ResetClock();
}

}  // namespace
}  // namespace kq::workbook
