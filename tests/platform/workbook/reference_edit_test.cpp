/*
 * Checks how the references in a formula's text follow edits: rows inserted or deleted, a formula
 * copied to another cell, a sheet renamed. Each edit function returns the new text, or nothing
 * when the formula stays as it was. A reference that loses its cells turns into #REF!, while the
 * rest of the formula is kept.
 */
#include "platform/workbook/reference_edit.h"

#include <gtest/gtest.h>

namespace kq::workbook {
namespace {

// An empty result means "unchanged", so the formula itself is handed back and the tables can list
// untouched formulas too. `unqualified` tells whether references without a sheet name belong to
// the edited sheet.
std::string Insert(const char* formula, int row, int count, const char* sheet = "S",
                   bool unqualified = true) {
  auto out = InsertRowsInFormula(formula, ReferenceScope{sheet, unqualified}, row, count, kXlsLimits);
  return out ? *out : formula;
}
std::string Delete(const char* formula, int row, int count, const char* sheet = "S",
                   bool unqualified = true) {
  auto out = DeleteRowsInFormula(formula, ReferenceScope{sheet, unqualified}, row, count, kXlsLimits);
  return out ? *out : formula;
}

TEST(InsertRowsInFormula, MovesGrowsAndLeaves) {
  // A single cell pushed past row 65536 is lost, but a range is only cut there: A2:A65536 moved
  // down by one starts at 3 and still ends at 65536.
  struct Case {
    const char* before;
    int row, count;
    const char* after;
  } cases[] = {
      {"=A4", 5, 1, "=A4"},                     // above: stays
      {"=A5", 5, 1, "=A6"},                     // at the row: moves
      {"=$A$5*B9", 5, 2, "=$A$7*B11"},          // absolute and relative alike
      {"=SUM(E5:E24)", 10, 3, "=SUM(E5:E27)"},  // inside: grows
      {"=SUM(E5:E24)", 5, 1, "=SUM(E6:E25)"},   // at its first row: shifts
      {"=SUM(E5:E24)", 25, 1, "=SUM(E5:E24)"},  // just after its end: stays
      {"=SUM(E24:E5)", 10, 1, "=SUM(E25:E5)"},  // written backwards
      {"=SUM($2:$4)", 3, 1, "=SUM($2:$5)"},     // whole rows
      {"=SUM(A:A)", 1, 10, "=SUM(A:A)"},        // whole columns never move
      {"=A65536", 1, 1, "=#REF!"},              // pushed off the sheet
      {"=SUM(A2:A65536)", 1, 1, "=SUM(A3:A65536)"},
      {"=\"A5\"&A5", 5, 1, "=\"A5\"&A6"},  // text is not a reference
  };
  for (const auto& c : cases) EXPECT_EQ(Insert(c.before, c.row, c.count), c.after) << c.before;
}

TEST(InsertRowsInFormula, OnlyReferencesToTheEditedSheet) {
  // With `unqualified` false the bare A5 belongs to some other sheet and stays. With true, on the
  // next line, it moves. Sheet names match in any letter case and keep their spelling.
  EXPECT_EQ(Insert("=S!A5+T!A5+A5", 5, 1, "S", false), "=S!A6+T!A5+A5");
  EXPECT_EQ(Insert("=s!A5+T!A5+A5", 5, 1, "S", true), "=s!A6+T!A5+A6");
  EXPECT_EQ(Insert("='My S'!A5", 2, 1, "my s", false), "='My S'!A6");
  EXPECT_FALSE(InsertRowsInFormula("=T!A5", ReferenceScope{"S", true}, 5, 1, kXlsLimits).has_value());
}

TEST(DeleteRowsInFormula, RefShrinksAndMovesUp) {
  // What is left of a range closes up to the first deleted row. Deleting rows 3-6 from A5:A10
  // leaves the old rows 7-10, which become 3-6. A reference whose rows are all deleted becomes
  // #REF! but keeps its sheet name.
  struct Case {
    const char* before;
    int row, count;
    const char* after;
  } cases[] = {
      {"=A4", 5, 1, "=A4"},
      {"=A5", 5, 1, "=#REF!"},
      {"=A6", 5, 1, "=A5"},
      {"=A1+A10", 1, 200, "=#REF!+#REF!"},
      {"=SUM(A1:A10)", 5, 8, "=SUM(A1:A4)"},  // tail deleted
      {"=SUM(A5:A10)", 3, 4, "=SUM(A3:A6)"},  // head deleted
      {"=SUM(A3:A10)", 5, 2, "=SUM(A3:A8)"},  // middle deleted
      {"=SUM(A5:A10)", 5, 6, "=SUM(#REF!)"},  // all deleted
      {"=SUM(A20:A30)", 1, 10, "=SUM(A10:A20)"},
      {"=SUM($1:$3)", 2, 1, "=SUM($1:$2)"},
      {"=SUM(A:A)", 1, 5, "=SUM(A:A)"},
      {"=S!A5", 5, 1, "=S!#REF!"},
  };
  for (const auto& c : cases) EXPECT_EQ(Delete(c.before, c.row, c.count), c.after) << c.before;
}

TEST(OffsetFormula, RelativePartsMoveAbsolutePartsStay) {
  // Each part moves by itself: 3 rows and 2 columns on, A$1 becomes C$1 and $A1 becomes $A4. Whole
  // rows ignore the column step and whole columns the row step. A part that leaves the grid gives
  // #REF! and does not wrap round.
  struct Case {
    const char* before;
    int rows, columns;
    const char* after;
  } cases[] = {
      {"=A1", 40, 0, "=A41"},
      {"=$A$1+A$1+$A1", 3, 2, "=$A$1+C$1+$A4"},
      {"=SUM(B5:B35)", 37, 0, "=SUM(B42:B72)"},
      {"=SUM($B5:$B35)", 37, 1, "=SUM($B42:$B72)"},
      {"=Other!C3", 1, 1, "=Other!D4"},
      {"=SUM(2:3)", 5, 0, "=SUM(7:8)"},
      {"=SUM(B:B)", 5, 1, "=SUM(C:C)"},
      {"=A1", -1, 0, "=#REF!"},
      {"=IV1", 0, 1, "=#REF!"},
      {"=A1", 65535, 0, "=A65536"},
  };
  for (const auto& c : cases) {
    auto out = OffsetFormula(c.before, c.rows, c.columns, kXlsLimits);
    EXPECT_EQ(out ? *out : c.before, c.after) << c.before;
  }
  EXPECT_FALSE(OffsetFormula("=A1", 0, 0, kXlsLimits).has_value());
}

TEST(RenameSheetInFormula, FollowsTheSheetIgnoringCase) {
  // The new name has a blank, so it is written in quotes. References without a sheet or to another
  // sheet keep their text.
  EXPECT_EQ(*RenameSheetInFormula("=sheet1!A1+A2+Sheet2!B1", "Sheet1", "My data", kXlsLimits),
            "='My data'!A1+A2+Sheet2!B1");
  EXPECT_FALSE(RenameSheetInFormula("=A1", "Sheet1", "X", kXlsLimits).has_value());
}

}  // namespace
}  // namespace kq::workbook
