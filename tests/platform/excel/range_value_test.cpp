/*
 * Writes values through the sheet's cell and range objects and checks what lands in the workbook
 * model beneath, then goes the other way and checks how stored values read back. The sheet side
 * converts and validates, while model() shows the raw value and style that a cell holds. Tests
 * about formats first put a styled cell into the model, because the outcome of a write depends on
 * the format already there. Refused formulas and over-long texts are checked by error number, by
 * message and by what the cell holds afterwards.
 */
#include <cmath>

#include "excel_fixture.h"

namespace kq::excel {
namespace {

using Kind = VarType;

class RangeValue : public ExcelTest {};

// The cases share one cell, so each write also has to replace the value and kind left by the case
// before it. Fifteen digits still become a number, but sixteen stay text, because a number in a
// cell shows no more than 15 significant digits.
TEST_F(RangeValue, WritingConvertsAsTypedInput) {
  struct Case {
    const char* label;
    Variant written;
    workbook::CellValue stored;
  } cases[] = {
      {"double", Variant(8.5), 8.5},
      {"Integer", Variant(int16_t{-3}), -3.0},
      {"Long", Variant(int32_t{70000}), 70000.0},
      {"bool", Variant(true), true},
      {"numeric text", Variant("8.5"), 8.5},
      {"whole number text", Variant("12"), 12.0},
      {"zero text", Variant("0"), 0.0},
      {"sign", Variant("-0.25"), -0.25},
      {"negative whole number", Variant("-42"), -42.0},
      {"fifteen digits", Variant("123456789012345"), 123456789012345.0},
      // Texts whose number would show otherwise stay as they were written.
      {"plus sign", Variant("+7"), std::string("+7")},
      {"negative whole number with blanks", Variant("  -42  "), std::string("  -42  ")},
      {"nineteen digits", Variant("1234567890123456789"), std::string("1234567890123456789")},
      {"exponent", Variant("1e3"), std::string("1e3")},
      {"blanks around", Variant(" 12 "), std::string(" 12 ")},
      {"a blank before", Variant(" 12"), std::string(" 12")},
      {"leading zeros", Variant("0012"), std::string("0012")},
      {"an employee number", Variant("0001"), std::string("0001")},
      {"an identity number", Variant("110101199003078888"), std::string("110101199003078888")},
      {"16 digits", Variant("1234567890123456"), std::string("1234567890123456")},
      {"a trailing zero", Variant("7.50"), std::string("7.50")},
      {"minus zero", Variant("-0"), std::string("-0")},
      {"thousands separator", Variant("1,000"), std::string("1,000")},
      {"hexadecimal", Variant("0x10"), std::string("0x10")},
      {"infinity", Variant("1e400"), std::string("1e400")},
      {"plain text", Variant("Zhang San"), std::string("Zhang San")},
      {"not quite a number", Variant("1.2.3"), std::string("1.2.3")},
      {"month text", Variant("2024-5"), std::string("2024-5")},
      {"day label", Variant("05月03日"), std::string("05月03日")},
      {"lone sign", Variant("-"), std::string("-")},
      {"formula", Variant("=Sum($H5:$H35)"), workbook::Formula{"=Sum($H5:$H35)", {}}},
      {"lone equals", Variant("="), std::string("=")},
  };
  for (const auto& c : cases) {
    sheet.Cells(2, 3).SetValue(c.written);
    const workbook::Cell* cell = model().FindCell(2, 3);
    ASSERT_NE(cell, nullptr) << c.label;
    // Equality of variants covers the alternative held as well as its content, so the string "12"
    // would not pass for the number 12.0.
    EXPECT_EQ(cell->value, c.stored) << c.label;
  }
  // "-0" would read back as "0" and stays a text (above); "0" is a zero without a sign.
  sheet.Cells(2, 3).SetValue(Variant("0"));
  // The loop's comparison cannot settle this, since -0.0 == 0.0 holds; the sign bit tells the two
  // zeros apart.
  EXPECT_FALSE(std::signbit(std::get<double>(model().FindCell(2, 3)->value)));
}

TEST_F(RangeValue, EmptyNullAndEmptyTextClearTheValueButKeepTheFormat) {
  workbook::CellStyle bold;
  bold.font.weight = 700;
  for (Variant blank : {Variant(), Variant::MakeNull(), Variant("")}) {
    // Seeded again for each blank, otherwise the second one would meet a cell already emptied by
    // the first and prove nothing.
    model().SetCell(1, 1, workbook::Cell{2.0, Style(bold)});
    sheet.Cells(1, 1).SetValue(blank);
    const workbook::Cell* cell = model().FindCell(1, 1);
    // The cell has to outlive its value, because the style is kept in the same record.
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(cell->value));
    EXPECT_EQ(StyleAt(1, 1), bold);
    EXPECT_TRUE(sheet.Cells(1, 1).Value().IsEmpty());
  }
}

TEST_F(RangeValue, DatesGetADateFormatUnlessTheyHaveOne) {
  Date day = Date::FromYmd(2024, 5, 3);
  sheet.Cells(1, 1).SetValue(Variant(day));
  // The model holds a date as its plain serial number, so the Date kind read back below has to
  // come from the cell's number format.
  EXPECT_EQ(model().FindCell(1, 1)->value, workbook::CellValue(day.serial()));
  EXPECT_EQ(StyleAt(1, 1).numberFormat, "yyyy-m-d");
  Variant back = sheet.Cells(1, 1).Value();
  EXPECT_EQ(back.type(), Kind::Date);
  EXPECT_EQ(back.ToDate(), day);

  workbook::CellStyle own;
  own.numberFormat = "mm\"月\"dd\"日\"";
  own.font.italic = true;
  // An empty value with a style: the cell exists just to carry its format before the write.
  model().SetCell(2, 1, workbook::Cell{{}, Style(own)});
  sheet.Cells(2, 1).SetValue(Variant(day));
  EXPECT_EQ(StyleAt(2, 1), own) << "a date format of the cell's own stays";

  workbook::CellStyle framed;
  framed.borders.left.line = workbook::BorderLine::Thin;
  model().SetCell(3, 1, workbook::Cell{{}, Style(framed)});
  // The time of day decides the format: the bare date above got "yyyy-m-d", while 8:30 adds
  // "h:mm". The cell has a border but no number format of its own, so one is supplied.
  sheet.Cells(3, 1).SetValue(Variant(Date::FromYmdHms(2024, 5, 3, 8, 30, 0)));
  EXPECT_EQ(StyleAt(3, 1).numberFormat, "yyyy-m-d h:mm");
  EXPECT_EQ(StyleAt(3, 1).borders, framed.borders) << "only the number format changes";
}

TEST_F(RangeValue, TextFormattedCellsKeepTexts) {
  workbook::CellStyle text;
  // "@" is the number format for text. Under it even "=A2" is stored as a string, where a cell
  // without that format would get a Formula.
  text.numberFormat = "@";
  model().SetCell(1, 1, workbook::Cell{{}, Style(text)});
  sheet.Cells(1, 1).SetValue(Variant("0012"));
  EXPECT_EQ(model().FindCell(1, 1)->value, workbook::CellValue(std::string("0012")));
  sheet.Cells(1, 1).SetValue(Variant("=A2"));
  EXPECT_EQ(model().FindCell(1, 1)->value, workbook::CellValue(std::string("=A2")));
}

TEST_F(RangeValue, ReadingGivesValuesAndFormulaGivesTheText) {
  model().SetValue(1, 1, 3.0);
  model().SetValue(1, 2, std::string("x"));
  // The second member of Formula is the last known result. Reading returns it as it is, so A1*2
  // gives 6 here because 6.0 was put there, not because anything is evaluated.
  model().SetValue(1, 3, workbook::Formula{"=A1*2", 6.0});
  model().SetValue(1, 4, workbook::Formula{"=A1/0", {}});
  model().SetValue(1, 5, workbook::CellError::Ref);
  model().SetValue(1, 6, false);
  EXPECT_EQ(sheet.Cells(1, 1).Value().ToDouble(), 3.0);
  EXPECT_EQ(sheet.Cells(1, 1).Value().type(), Kind::Double);
  EXPECT_EQ(sheet.Cells(1, 2).Value().ToString(), "x");
  EXPECT_EQ(sheet.Cells(1, 3).Value().ToDouble(), 6.0) << "a formula reads as its known result";
  EXPECT_TRUE(sheet.Cells(1, 4).Value().IsEmpty()) << "no result known, none calculated";
  EXPECT_EQ(sheet.Cells(1, 5).Value().ToString(), "#REF!");
  EXPECT_EQ(sheet.Cells(1, 6).Value().type(), Kind::Boolean);
  // Reading a cell that was never written gives Empty rather than an error; its formula text is
  // likewise "" below.
  EXPECT_TRUE(sheet.Cells(9, 9).Value().IsEmpty());
  EXPECT_EQ(sheet.Cells(1, 3).Formula(), "=A1*2");
  // A constant has no formula, so Formula() gives its value as text, without a decimal part for a
  // whole number.
  EXPECT_EQ(sheet.Cells(1, 1).Formula(), "3");
  EXPECT_EQ(sheet.Cells(9, 9).Formula(), "");
}

TEST_F(RangeValue, AreasWriteEveryCellAndReadAsRows) {
  // One scalar fills the whole area, with the same conversion as for a single cell: the text "7"
  // reads back as the number 7.
  sheet.Range("B2:C3").SetValue(Variant("7"));
  EXPECT_EQ(model().CellCount(), 4u);
  // The result is an array of rows, each of them an array of cells, counted from 0 here; [1][1] of
  // B2:C3 is therefore C3.
  Variant rows = sheet.Range("B2:C3").Value();
  ASSERT_EQ(rows.ToArray().size(), 2u);
  EXPECT_EQ(rows.ToArray()[1].ToArray()[1].ToDouble(), 7.0);
}

TEST_F(RangeValue, RefusesWhatCannotBeACellValue) {
  // Each text begins with "=" and has more after it, so it is taken for a formula and must parse.
  // A lone "=" is the exception that stays text, as the first test shows.
  for (const char* bad : {"=A1 @ B1", "=SUM(A1:A2", "=SUM(A1))", "=A1+", "=(", "=\"open"}) {
    try {
      sheet.Cells(1, 1).SetValue(Variant(bad));
      ADD_FAILURE() << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004) << bad;
      EXPECT_NE(e.description().find(bad), std::string::npos) << e.description();
    }
    // No pass ever fills this cell, so a null pointer proves that the refusal came before the
    // model was touched.
    EXPECT_EQ(model().FindCell(1, 1), nullptr) << "nothing half-written: " << bad;
  }
  // Forms that a stricter parser could turn away by mistake: a trailing percent, a leading minus,
  // and a parenthesised area as an argument.
  for (const char* good : {"=5%", "=-A1", "=(A1)*2", "=SUM((A1:A2))", "=\"a\"&\"b\""}) {
    sheet.Cells(2, 1).SetValue(Variant(good));
    EXPECT_EQ(sheet.Cells(2, 1).Formula(), good);
  }
  // An array written to a single cell is a type mismatch, error 13, and not the 1004 that bad
  // formulas raise.
  EXPECT_EQ(ErrorOf([&] { sheet.Cells(1, 1).SetValue(Variant(Variant::Array{Variant(1.0)})); }),
            13);
}

// What the save would refuse is refused where it is written, with the save's reason, and
// the cell keeps what it had.
TEST_F(RangeValue, RefusesWhatTheFileCannotHoldWhereItIsWritten) {
  struct Case {
    std::string written;
    // A fragment that the error description must contain; some cases expect the formula itself,
    // others the function's name or the length.
    const char* why;
  } cases[] = {
      {"=Sum(IW3:IW41)", "=Sum(IW3:IW41)"},
      {"=Sum(ZZZ3:ZZZ41)", "=Sum(ZZZ3:ZZZ41)"},
      {"=Sum(出勤3:出勤41)", "=Sum("},
      {"=Sum( H 3: H 41)", "=Sum( H 3: H 41)"},
      {"=NOSUCHFUNCTION(1)", "NOSUCHFUNCTION"},
      {std::string(32768, 'x'), "32768 characters"},
      {"=\"" + std::string(32768, 'y') + "\"", "characters"},
  };
  for (const Case& c : cases) {
    // Put back before each case, so that the check for 7.0 at the end of the loop does not lean on
    // an earlier case.
    model().SetValue(4, 2, 7.0);
    try {
      sheet.Cells(4, 2).SetValue(Variant(c.written));
      ADD_FAILURE() << c.written.substr(0, 40);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004) << c.written.substr(0, 40);
      EXPECT_NE(e.description().find(c.why), std::string::npos) << e.description().substr(0, 200);
    }
    EXPECT_EQ(model().FindCell(4, 2)->value, workbook::CellValue(7.0)) << c.written.substr(0, 40);
  }
  // Up to the limit, counted in characters of the file (UTF-16), not in bytes.
  const std::string longest(32767, 'x');
  // Each of these characters takes three bytes in UTF-8 but one UTF-16 unit, so the text has 60000
  // bytes and yet only 20000 units. A limit counted in bytes would refuse it.
  std::string wide;
  for (int i = 0; i < 20000; ++i) wide += "出";
  // IV is column 256, the last one accepted; IW, one further, is refused above.
  for (const std::string& fits : {longest, wide, std::string("=Sum(IV3:IV41)"), std::string("=Sum($H5:$H35)")}) {
    sheet.Cells(4, 2).SetValue(Variant(fits));
    EXPECT_EQ(sheet.Cells(4, 2).Formula(), fits) << fits.substr(0, 20);
  }
  // A single value is not spread over a whole row as it is over B2:C3; the write fails with 1004.
  EXPECT_EQ(ErrorOf([&] { sheet.Rows(1).SetValue(Variant(1.0)); }), 1004);
}

}  // namespace
}  // namespace kq::excel
