#pragma once
// A table of formulas with blanks, texts, errors and logicals among their arguments, and
// the data they read: the calculator's own test and its check against LibreOffice share it.
#include <vector>

#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/workbook.h"

namespace kq::workbook::testing {

struct CalcCase {
  const char* formula;
  FormulaResult expected;  // Excel's result; monostate: left to the opening program
  // False where LibreOffice's result is known to differ from Excel's (the note says how).
  bool libreOfficeAgrees = true;
};

inline FormulaResult Text(const char* s) { return std::string(s); }

// Sheet "Data" (index 0) and "Other sheet" (1); the name Rate. The logical TRUE is in H1, away
// from the ranges the table sums: LibreOffice holds logicals as the numbers 1 and 0, and its
// SUM, COUNT and MIN count them where Excel's skip them.
inline void FillCalcData(Workbook& book) {
  Worksheet& d = book.AddSheet("Data");
  d.SetValue(1, 1, 10.0);
  d.SetValue(2, 1, 20.0);
  // A3 holds nothing.
  d.SetValue(4, 1, std::string("abc"));
  d.SetValue(5, 1, std::string("5"));
  d.SetValue(6, 1, -5.0);
  d.SetValue(1, 8, true);
  d.SetValue(7, 1, CellError::Div0);
  d.SetValue(8, 1, 2.5);
  d.SetValue(1, 2, std::string("apple"));
  d.SetValue(2, 2, std::string("Banana"));
  d.SetValue(3, 2, std::string("cherry"));
  for (int r = 1; r <= 3; ++r) d.SetValue(r, 3, double(r));
  d.SetValue(1, 5, 10.0);
  d.SetValue(2, 5, 20.0);
  d.SetValue(3, 5, 30.0);
  d.SetValue(1, 6, std::string("ten"));
  d.SetValue(2, 6, std::string("twenty"));
  d.SetValue(3, 6, std::string("thirty"));
  for (int c = 1; c <= 4; ++c) d.SetValue(10, c, double(c));
  d.SetValue(1, 7, Formula{"=A1*2", {}});
  d.SetValue(2, 7, Formula{"=G1+A4", {}});
  d.SetValue(3, 7, Formula{"=\"\"", {}});
  Worksheet& o = book.AddSheet("Other sheet");
  o.SetValue(1, 1, 7.0);
  o.SetValue(2, 1, std::string("x"));
  book.names.push_back({"Rate", -1, "'Other sheet'!$A$1", false, false});
}

// Formulas as written on a third sheet, in column B (so that Data!$A$10:$D$10 meets the
// formula's column at B10).
inline std::vector<CalcCase> CalcCases() {
  using E = CellError;
  return {
      // Arithmetic: blanks are 0, numeric texts and logicals numbers, errors pass, left first.
      {"=Data!A1+Data!A2", 30.0},
      {"=Data!A1+Data!A3", 10.0},
      {"=Data!A1+Data!A4", E::Value},
      {"=Data!A1+Data!A5", 15.0},
      {"=Data!A1*Data!H1", 10.0},
      {"=Data!A1*Data!A6", -50.0},
      {"=Data!A1-Data!A7", E::Div0},
      {"=Data!A7+Data!A4", E::Div0},
      {"=Data!A4+Data!A7", E::Value},
      {"=-2^2", 4.0},
      {"=50%*Data!A1", 5.0},
      {"=Data!A1/Data!A3", E::Div0},
      {"=Data!A1/4-2.5", 0.0},
      {"=\"a\"&1.5&Data!A3&Data!A4", Text("a1.5abc")},
      {"=\"a\"&TRUE", Text("aTRUE"), false},  // LibreOffice: "a1",
      {"=Data!G1", 20.0},
      {"=Data!G2", E::Value},
      {"=Data!A3", 0.0},
      // Comparison.
      {"=0.1+0.2=0.3", true},
      {"=\"abc\"=\"ABC\"", true},
      {"=\"a\"<\"b\"", true},
      {"=1<\"a\"", true},
      {"=\"a\"<TRUE", true, false},  // LibreOffice: TRUE is 1, below texts,
      {"=Data!A3=\"\"", true},
      {"=Data!A3=0", true},
      {"=Data!A3<>FALSE", false},
      {"=Data!A7=1", E::Div0},
      // References: another sheet, a defined name, implicit intersection.
      {"='Other sheet'!A1+1", 8.0},
      {"=Rate*2", 14.0},
      {"=Data!$A$10:$D$10", 2.0},
      {"=SUM(Data!$A$10:$D$10)", 10.0},
      // Aggregates: texts, logicals and blanks of references are skipped, errors pass.
      {"=SUM(Data!A1:A6)", 25.0},
      {"=SUM(Data!A1:A8)", E::Div0},
      {"=SUM(Data!A5)", 0.0},
      {"=SUM(1,TRUE)", 2.0},
      {"=SUM(\"5\",1)", 6.0, false},  // LibreOffice: #VALUE!,
      {"=SUM(\"x\")", E::Value},
      {"=SUM(Data!A:A)", E::Div0},
      {"=SUM(Data!C:C)", 9.0},
      {"=COUNT(Data!G1:G300)", 1.0},        // formulas' results inside a long range
      {"=COUNTA(Data!G:G)", 3.0},
      {"=COUNTIF(Data!C300:C700,\"\")", 401.0},
      {"=AVERAGE(Data!A1:A6)", 25.0 / 3},
      {"=AVERAGE(Data!A3)", E::Div0},
      {"=COUNT(Data!A1:A8)", 4.0},
      {"=COUNT(Data!H1:H2)", 0.0, false},  // LibreOffice counts the logical,
      {"=COUNT(1,\"2\",\"x\",TRUE,Data!A7)", 3.0},
      {"=COUNTA(Data!A1:A8)", 7.0},
      {"=COUNTA(Data!G1:G3)", 3.0},
      {"=MIN(Data!A1:A6)", -5.0},
      {"=MAX(Data!A1:A6,25)", 25.0},
      {"=MIN(Data!A3:A4)", 0.0},
      {"=MAX(Data!A1:A8)", E::Div0},
      // Logic.
      {"=IF(Data!A1>5,\"big\",\"small\")", Text("big")},
      {"=IF(Data!A3,1,2)", 2.0},
      {"=IF(Data!A4,1,2)", E::Value},
      {"=IF(FALSE,1)", false},
      {"=IF(TRUE,,1)", 0.0},
      {"=IF(Data!A7,1,2)", E::Div0},
      {"=IF(TRUE,1,Data!A7)", 1.0},
      {"=AND(Data!A1>5,Data!A2>5)", true},
      {"=AND(Data!A1:A6)", true},
      {"=AND(Data!A3:A4)", E::Value},
      {"=OR(Data!H1,FALSE)", true},
      {"=OR(Data!A1:A8)", E::Div0},
      {"=NOT(Data!A3)", true},
      {"=NOT(Data!A1)", false},
      // Rounding and arithmetic functions.
      {"=ROUND(2.675,2)", 2.68},
      {"=ROUND(-2.5,0)", -3.0},
      {"=ROUND(1234.5,-2)", 1200.0},
      {"=ROUND(Data!A4,1)", E::Value},
      {"=ROUNDUP(1.21,1)", 1.3},
      {"=ROUNDUP(-1.21,1)", -1.3},
      {"=ROUNDDOWN(1.29,1)", 1.2},
      {"=ROUNDDOWN(-1.29,0)", -1.0},
      {"=INT(-2.5)", -3.0},
      {"=INT(Data!A8)", 2.0},
      {"=ABS(-3)+ABS(Data!A3)", 3.0},
      {"=MOD(-1,3)", 2.0},
      {"=MOD(5.5,-2)", -0.5},
      {"=MOD(5,Data!A3)", E::Div0},
      // Conditional sums and counts.
      {"=SUMIF(Data!A1:A8,\">10\")", 20.0},
      {"=SUMIF(Data!B1:B3,\"b*\",Data!C1:C3)", 2.0},
      {"=SUMIF(Data!B1:B3,\"<>cherry\",Data!C1)", 3.0},
      {"=SUMIF(Data!E1:E3,20,Data!C1:C3)", 2.0},
      {"=COUNTIF(Data!A1:A8,\"\")", 1.0},
      {"=COUNTIF(Data!B1:B3,\"?????\")", 1.0},
      {"=COUNTIF(Data!A1:A8,\">=10\")", 2.0},
      {"=COUNTIF(Data!H1:H2,TRUE)", 1.0},
      {"=COUNTIF(Data!B1:B3,\"BANANA\")", 1.0},
      // Information.
      {"=ISERROR(Data!A7)", true},
      {"=ISERROR(Data!A1)", false},
      {"=ISERROR(1/0)", true},
      {"=ISBLANK(Data!A3)", true},
      {"=ISBLANK(Data!A4)", false},
      {"=ISBLANK(Data!G3)", false},
      // Text.
      {"=LEN(\"\xE4\xB8\xAD\xE6\x96\x87" "ab\")", 4.0},
      {"=LEN(Data!A1)", 2.0},
      {"=LEN(Data!A3)", 0.0},
      {"=LEFT(\"abc\")", Text("a")},
      {"=RIGHT(\"abc\",2)", Text("bc")},
      {"=MID(\"abcdef\",2,3)", Text("bcd")},
      {"=MID(\"abc\",5,2)", Text("")},
      {"=LEFT(\"abc\",-1)", E::Value},
      {"=MID(\"abc\",0,1)", E::Value},
      {"=LEFT(Data!A8,2)", Text("2.")},
      {"=LEFT(Data!A7,2)", E::Div0},
      {"=REPT(\"ab\",3)", Text("ababab")},
      {"=REPT(\"a\",-1)", E::Value},
      {"=TEXT(1234.567,\"#,##0.00\")", Text("1,234.57")},
      {"=TEXT(0.256,\"0.0%\")", Text("25.6%")},
      {"=TEXT(45000,\"yyyy-mm-dd\")", Text("2023-03-15")},
      {"=TEXT(45000.75,\"yyyy-m-d h:mm\")", Text("2023-3-15 18:00")},
      {"=TEXT(0.5,\"hh:mm:ss\")", Text("12:00:00")},
      {"=TEXT(-5,\"0;(0)\")", Text("(5)")},
      {"=TEXT(12,\"000\")", Text("012")},
      {"=TEXT(1234567,\"#,##0,\")", Text("1,235")},
      {"=TEXT(3.14159,\"0.00E+00\")", Text("3.14E+00")},
      {"=TEXT(0.5,\"#.##\")", Text(".5")},
      {"=TEXT(Data!A5,\"0.0\")", Text("5.0")},
      {"=TEXT(\"abc\",\"0\")", Text("abc")},
      {"=TEXT(Data!A3,\"0\")", Text("0")},
      // Look-ups.
      {"=VLOOKUP(\"banana\",Data!B1:C3,2,FALSE)", 2.0},
      {"=VLOOKUP(\"b*\",Data!B1:C3,2,FALSE)", 2.0},
      {"=VLOOKUP(\"x\",Data!B1:C3,2,FALSE)", E::NA},
      {"=VLOOKUP(25,Data!E1:F3,2)", Text("twenty")},
      {"=VLOOKUP(30,Data!E1:F3,2,TRUE)", Text("thirty")},
      {"=VLOOKUP(5,Data!E1:F3,2)", E::NA},
      {"=VLOOKUP(25,Data!E1:F3,3)", E::Ref, false},  // LibreOffice: #VALUE!,
      {"=VLOOKUP(25,Data!E1:F3,0)", E::Value},
      {"=INDEX(Data!C1:C3,2)", 2.0},
      {"=INDEX(Data!B1:C3,3,2)", 3.0},
      {"=INDEX(Data!A10:D10,3)", 3.0},
      {"=INDEX(Data!C1:C3,4)", E::Ref, false},  // LibreOffice: #VALUE!,
      {"=SUM(INDEX(Data!B1:C3,0,2))", 6.0},
      {"=MATCH(\"cherry\",Data!B1:B3,0)", 3.0},
      {"=MATCH(25,Data!E1:E3)", 2.0},
      {"=MATCH(5,Data!E1:E3,1)", E::NA},
      {"=MATCH(20,Data!E1:F3,0)", E::NA, false},  // LibreOffice: #VALUE!,
      {"=ROW(Data!C7)+COLUMN(Data!C7)", 10.0},
      {"=CHOOSE(2,\"a\",\"b\")", Text("b")},
      {"=SUM(CHOOSE(2,Data!A1:A2,Data!C1:C3))", 6.0},
      {"=CHOOSE(3,1,2)", E::Value},
      // Dates; TODAY and NOW follow the clock.
      {"=DATE(2023,3,15)", 45000.0},
      {"=DATE(2023,14,1)", 45323.0},
      {"=YEAR(45000)*10000+MONTH(45000)*100+DAY(45000)", 20230315.0},
      {"=INT(NOW())=TODAY()", true},
      {"=WEEKDAY(DATE(2024,1,1))", 2.0},
      {"=WEEKDAY(45000,2)", 3.0},
      // What the calculator leaves to the opening program.
      {"=SUMPRODUCT(Data!C1:C3,Data!E1:E3)", std::monostate{}, false},
  };
}

}  // namespace kq::workbook::testing
