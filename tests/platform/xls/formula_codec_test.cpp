/*
 * Checks the translation between formula text and the token bytes of BIFF8, the format of Excel
 * 97-2003 files, in both directions. Fixed bytes pin what the encoder writes, round trips that the
 * decoder gives the text back, and hand-made tokens add forms from other writers. Tokens refer to
 * sheets and defined names by number, so encoder and decoder need the same FormulaLinks. The
 * values of array constants travel in a second byte vector beside the tokens. Text that cannot be
 * encoded raises RuntimeError 1004, bytes that cannot be decoded raise FormatError.
 */
#include <gtest/gtest.h>

#include "platform/basic/runtime_error.h"
#include "platform/xls/format_error.h"
#include "platform/xls/formula_decoder.h"
#include "platform/xls/formula_encoder.h"

namespace kq::xls {
namespace {

// Entry i of externSheets stands for sheet i alone, so the number in a 3-D token is the sheet's
// position here: Data is 02 00. Names count from 1 instead, so Rate is 01 00. Reordering either
// list changes the expected bytes.
FormulaLinks Links() {
  FormulaLinks links;
  links.sheetNames = {"Sheet1", "My sheet", "Data"};
  for (int i = 0; i < 3; ++i) links.externSheets.push_back({0, i, i});
  links.names = {"Rate", "Print_Area"};
  return links;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    if (!s.empty()) s += ' ';
    s += d[b >> 4];
    s += d[b & 15];
  }
  return s;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

// Operands come before their operator, and numbers are little-endian. Rows count from zero: B2:B61
// has 01 00 and 3C 00. A column word adds 80 to its high byte for a relative row and 40 for a
// relative column, hence C0 in A1, 80 in $A1, 40 in B$2. An area is 25 where a reference is
// wanted, 45 where a value is. Function token 42 carries an argument count before the function
// number, 41 does not: SUM is 42 01 04 00, ROUND 41 1B 00.
TEST(FormulaEncoder, TokensAsExcelWritesThem) {
  struct Case {
    const char* formula;
    const char* tokens;
  } cases[] = {
      // SUM's argument is a reference, the call a variable-count function.
      {"=SUM(B2:B61)", "25 01 00 3C 00 01 C0 01 C0 42 01 04 00"},
      {"=$C$3", "44 02 00 02 00"},
      {"=A1", "44 00 00 00 C0"},
      {"=$A1+B$2", "44 00 00 00 80 44 01 00 01 40 03"},
      {"=1+2*3", "1E 01 00 1E 02 00 1E 03 00 05 03"},
      {"=(1+2)*3", "1E 01 00 1E 02 00 03 15 1E 03 00 05"},
      {"=-2^2", "1E 02 00 13 1E 02 00 07"},
      {"=50%", "1E 32 00 14"},
      {"=1.5", "1F 00 00 00 00 00 00 F8 3F"},
      {"=70000", "1F 00 00 00 00 00 17 F1 40"},
      {"=\"ab\"&\"c\"", "17 02 00 61 62 17 01 00 63 08"},
      {"=TRUE", "1D 01"},
      {"=#N/A", "1C 2A"},
      {"=1<>2", "1E 01 00 1E 02 00 0E"},
      {"=1<=2", "1E 01 00 1E 02 00 0A"},
      {"=ROUND(A1,2)", "44 00 00 00 C0 1E 02 00 41 1B 00"},
      {"=IF(A1,,1)", "44 00 00 00 C0 16 1E 01 00 42 03 01 00"},
      {"=TODAY()", "41 DD 00"},
      {"=Data!A1", "5A 02 00 00 00 00 C0"},
      {"=SUM('My sheet'!$A$1:$B$2)", "3B 01 00 00 00 01 00 00 00 01 00 42 01 04 00"},
      {"=Rate*2", "43 01 00 00 00 1E 02 00 05"},
      {"=SUM(A:A)", "25 00 00 FF FF 00 40 00 40 42 01 04 00"},
      {"=#REF!+1", "1C 17 1E 01 00 03"},
      // IF and CHOOSE hand on a reference where one is wanted: SUM adds up the chosen area.
      {"=SUM(IF(A1,B1:B2,C1:C2))",
       "44 00 00 00 C0 25 00 00 01 00 01 C0 01 C0 25 00 00 01 00 02 C0 02 C0 22 03 01 00 42 01 04 00"},
      {"=SUM(CHOOSE(2,B1:B2,C1:C2))",
       "1E 02 00 25 00 00 01 00 01 C0 01 C0 25 00 00 01 00 02 C0 02 C0 22 03 64 00 42 01 04 00"},
      {"=Sheet1!#REF!", "5C 00 00 00 00 00 00"},
      {"=VLOOKUP(A1,Data!$A$1:$B$9,2,FALSE)",
       "44 00 00 00 C0 3B 02 00 00 00 08 00 00 00 01 00 1E 02 00 1D 00 42 04 66 00"},
      // Spaces go, but for one between references, which intersects them.
      {"= SUM( B2:B61 ) ", "25 01 00 3C 00 01 C0 01 C0 42 01 04 00"},
      {"=A1:B2 B1:C2", "45 00 00 01 00 00 C0 01 C0 25 00 00 01 00 01 C0 02 C0 0F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(EncodeFormula(c.formula, Links())), c.tokens) << c.formula;
    // A formula read into tokens before is encoded from them alike.
    std::optional<std::vector<workbook::FormulaToken>> tokens = workbook::TokenizeFormula(c.formula, workbook::kXlsLimits);
    ASSERT_TRUE(tokens) << c.formula;
    EXPECT_EQ(Hex(EncodeFormulaTokens(c.formula, std::move(*tokens), Links())), c.tokens) << c.formula;
  }
}

// With FormulaUse::Name a bare area stays the reference token 3B, and absolute columns carry no
// flags. $A$1:$H$40 is rows 0 to 39 (27 hex) and columns 0 to 7.
TEST(FormulaEncoder, NameFormulasUseReferencesAndUnionsInAMemFunc) {
  FormulaLinks links = Links();
  EXPECT_EQ(Hex(EncodeFormula("Sheet1!$A$1:$H$40", links, FormulaUse::Name)),
            "3B 00 00 00 00 27 00 00 00 07 00");
  EXPECT_EQ(Hex(EncodeFormula("Sheet1!$1:$3", links, FormulaUse::Name)),
            "3B 00 00 00 00 02 00 00 00 FF 00");
  // Token 29 gives the length of the reference expression behind it: two areas of 11 bytes and the
  // union token 10 make 23, or 17 hex. The columns $A:$B reach over rows 0 to FFFF.
  EXPECT_EQ(Hex(EncodeFormula("Sheet1!$A:$B,Sheet1!$1:$3", links, FormulaUse::Name)),
            "29 17 00 3B 00 00 00 00 FF FF 00 00 01 00 3B 00 00 00 00 02 00 00 00 FF 00 10");
}

TEST(FormulaEncoder, WhatCannotBeEncodedRaises1004NamingIt) {
  struct Case {
    const char* formula;
    const char* message;
  } cases[] = {
      {"=IFERROR(A1,0)", "IFERROR is not a function that Excel 97-2003 files can hold"},
      {"=ROUND(A1)", "ROUND takes 2 arguments, not 1"},
      {"=SUM()", "SUM takes 1 to 30 arguments, not 0"},
      {"=COUNT()", "COUNT takes 1 to 30 arguments, not 0"},
      {"=COUNTA()", "COUNTA takes 1 to 30 arguments, not 0"},
      {"=CONCATENATE()", "CONCATENATE takes 1 to 30 arguments, not 0"},
      {"=LEFT(A1,1,2)", "LEFT takes 1 to 2 arguments, not 3"},
      {"=Nowhere!A1", "there is no sheet named \"Nowhere\""},
      {"=Unknown+1", "\"Unknown\" is neither a function nor a defined name"},
      {"=SUM(A1", "are not closed"},
      {"=(1+2", "a \"(\" is not closed"},
      {"=1+", "it ends where a value is expected"},
      {"=1 2", "\"2\" is not expected there"},
  };
  for (const Case& c : cases) {
    for (bool fromTokens : {false, true}) {
      try {
        // The optional is dereferenced directly, so each formula in the table must still split
        // into tokens; its fault shows only when the encoder works through them. The text goes
        // along because the error must quote it on this route too.
        if (fromTokens) EncodeFormulaTokens(c.formula, *workbook::TokenizeFormula(c.formula, workbook::kXlsLimits), Links());
        else EncodeFormula(c.formula, Links());
        ADD_FAILURE() << c.formula << " was encoded";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 1004);
        EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
        EXPECT_NE(e.description().find(c.formula), std::string::npos) << e.description();
      }
    }
  }
  // A text token has a single byte for its length, as 17 02 00 shows for a text of two characters,
  // so 255 characters are the most it can hold and 256 are one too many.
  std::string longText = "=\"" + std::string(256, 'x') + "\"";
  EXPECT_THROW(EncodeFormula(longText, Links()), RuntimeError);
  // Deep nesting is refused, not a stack overflow; 1000 levels still encode.
  std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  try {
    EncodeFormula(deep, Links());
    ADD_FAILURE() << "deep formula was encoded";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find("nests more than 1000 levels deep"), std::string::npos);
  }
  std::string fine = std::string(999, '(') + "1" + std::string(999, ')');
  EXPECT_NO_THROW(EncodeFormula(fine, Links()));
}

// The text is compared character by character, so each entry is already in the decoder's own
// spelling: no leading =, no blanks, numbers such as 1.25E+20.
TEST(FormulaCodec, EncodedFormulasDecodeToTheSameText) {
  const char* formulas[] = {
      "SUM(B2:B61)", "$A$1+B$2*$C3", "-A1^2", "A1%", "(A1+B1)/2", "\"say \"\"hi\"\"\"&A1",
      "IF(A1>=10,\"big\",IF(A1<0,\"neg\",\"small\"))", "ROUND(AVERAGE(A1:A9),2)",
      "'My sheet'!A1+Data!$B$2:$C$3", "VLOOKUP(A1,Data!$A$1:$B$9,2,FALSE)", "COUNTIF(A:A,\"x*\")",
      "SUM($1:$3)", "Rate*12", "#DIV/0!", "TRUE", "NOW()", "IF(A1,,1)", "1.25E+20", "0.001",
      "CONCATENATE(LEFT(A1,2),MID(A1,3,1),RIGHT(A1))", "Sheet1!#REF!+1", "1=1", "A1<>B1",
  };
  FormulaLinks links = Links();
  for (const char* f : formulas) {
    std::vector<uint8_t> tokens = EncodeFormula(f, links);
    EXPECT_EQ(DecodeFormula(tokens, {}, links), f) << Hex(tokens);
  }
}

// The fourth argument of EncodeFormula receives the values of array constants, which DecodeFormula
// needs beside the tokens. A comma inside inner brackets, as in SUM((A1:B2,D4)), must stay a union
// and not become a second argument.
TEST(FormulaCodec, IntersectionsUnionsAndArrayConstantsAreWrittenBack) {
  FormulaLinks links = Links();
  const char* formulas[] = {
      "SUM(A1:B2 B1:C3)", "A1:B2 B1:C3", "Rate B1:B3", "SUM((A1:B2,D4))", "SUM((A1,B1) C1)",
      "SUM({1,\"x\";TRUE,#DIV/0!})", "SUM({1,-2.5,\"a\"\"b\"})", "{1;2;3}",
      "SUMPRODUCT({1,2},{3,4})+1", "{1,,3}",
  };
  for (const char* f : formulas) {
    std::vector<uint8_t> constants;
    std::vector<uint8_t> tokens = EncodeFormula(f, links, FormulaUse::Cell, &constants);
    EXPECT_EQ(DecodeFormula(tokens, constants, links), f) << Hex(tokens) << " / " << Hex(constants);
  }
  // The two areas, the right one as a reference, then tIsect.
  EXPECT_EQ(Hex(EncodeFormula("=A1:B2 B1:C3", links)), "45 00 00 01 00 00 C0 01 C0 25 00 00 02 00 01 C0 02 C0 0F");
  // Blanks elsewhere are layout only.
  EXPECT_EQ(Hex(EncodeFormula("= A1 + 1 ", links)), Hex(EncodeFormula("=A1+1", links)));
  EXPECT_EQ(Hex(EncodeFormula("=SUM( A1 , B1 )", links)), Hex(EncodeFormula("=SUM(A1,B1)", links)));
}

TEST(FormulaEncoder, ArrayConstantsItCannotHoldAreRefused) {
  FormulaLinks links = Links();
  struct Case {
    const char* formula;
    const char* message;
  } cases[] = {
      {"={1,2;3}", "differ in length"},
      {"={A1}", "cannot stand in an array constant"},
      {"={1,2", "not closed"},
      {"={-\"x\"}", "not followed by a number"},
  };
  for (const Case& c : cases) {
    // With a place for the values given, the refusal cannot come from the missing vector tested
    // below, so the message has to describe the constant.
    std::vector<uint8_t> constants;
    try {
      EncodeFormula(c.formula, links, FormulaUse::Cell, &constants);
      ADD_FAILURE() << c.formula;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004);
      EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
    }
  }
  // Without a place for the values, no array constant is written.
  EXPECT_THROW(EncodeFormula("={1,2}", links), RuntimeError);
}

// tAttrChoose has one jump entry more than its count: 1 is followed by two words, 4 and 6, to be
// skipped before the next token. The array constant stores its size less one, so 1, 1 0 opens two
// columns by two rows, filled row by row.
TEST(FormulaDecoder, TokensOtherWritersUse) {
  FormulaLinks links = Links();
  struct Case {
    std::vector<uint8_t> tokens;
    std::vector<uint8_t> extra;
    // The zero-based cell the tokens are read for, from which shared formula offsets are measured.
    // For 4C at row 9, column 2, FFFF (-1) and 01 (+1) give row 8, column 3, which is D9. For 2D
    // at row 4, column 3, the column byte FF is -1 and leads to C5, while the second corner has no
    // relative flags and stays $A$3.
    int row, column;
    const char* text;
  } cases[] = {
      // tAttrSum: SUM of one argument as an attribute.
      {Bytes({0x25, 1, 0, 0x3C, 0, 1, 0xC0, 1, 0xC0, 0x19, 0x10, 0, 0}), {}, 0, 0, "SUM(B2:B61)"},
      // tAttrSpace and tAttrIf / tAttrGoto around IF are layout only.
      {Bytes({0x19, 0x40, 0x00, 0x01, 0x1E, 1, 0, 0x19, 0x02, 4, 0, 0x1E, 2, 0, 0x19, 0x08, 3, 0,
              0x42, 2, 1, 0}),
       {}, 0, 0, "IF(1,2)"},
      // tAttrChoose carries a jump table.
      {Bytes({0x1E, 1, 0, 0x19, 0x04, 1, 0, 4, 0, 6, 0, 0x1E, 7, 0, 0x42, 2, 100, 0}), {}, 0, 0,
       "CHOOSE(1,7)"},
      // Shared formula tokens: row -1 and column +1 relative to the cell using them.
      {Bytes({0x4C, 0xFF, 0xFF, 0x01, 0xC0}), {}, 9, 2, "D9"},
      {Bytes({0x2D, 0, 0, 2, 0, 0xFF, 0xC0, 0, 0x00}), {}, 4, 3, "C5:$A$3"},
      // Whole rows from a 3-D area, as print titles hold them.
      {Bytes({0x3B, 0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0}), {}, 0, 0, "Sheet1!$1:$3"},
      // An array constant with its values after the tokens.
      {Bytes({0x60, 0, 0, 0, 0, 0, 0, 0, 0x42, 1, 4, 0}),
       Bytes({1, 1, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x02, 1, 0, 0, 'x', 0x04, 1, 0, 0, 0, 0,
              0, 0, 0, 0x10, 0x07, 0, 0, 0, 0, 0, 0, 0}),
       0, 0, "SUM({1,\"x\";TRUE,#DIV/0!})"},
      // tMemFunc around a union of two areas.
      {Bytes({0x29, 0x17, 0x00, 0x3B, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0, 0x3B, 0, 0, 0, 0, 2, 0,
              0, 0, 0xFF, 0, 0x10}),
       {}, 0, 0, "Sheet1!$A:$B,Sheet1!$1:$3"},
      {Bytes({0x43, 2, 0, 0, 0}), {}, 0, 0, "Print_Area"},
      {Bytes({0x2A, 0, 0, 0, 0}), {}, 0, 0, "#REF!"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeFormula(c.tokens, c.extra, links, c.row, c.column), c.text) << Hex(c.tokens);
}

// Brackets depend on precedence and on the side an operand stands on. Tokens 1 2 3 + - need them,
// as 1-(2+3), while 1 2 - 3 - is plain 1-2-3. Powers group from the left too, so only 1^(2^3) is
// bracketed. A leading minus binds tighter than ^, which leaves -2^2 bare.
TEST(FormulaDecoder, TokensWithoutParenthesesKeepTheirMeaningAsText) {
  // Token order alone carries precedence; writers need not add tParen. The text must
  // read back to the same tokens, and those Excel wrote with tParen gain nothing.
  FormulaLinks links = Links();
  using Tokens = std::vector<uint8_t>;
  const Tokens one{0x1E, 1, 0}, two{0x1E, 2, 0}, three{0x1E, 3, 0};
  auto seq = [](std::initializer_list<Tokens> parts) {
    Tokens out;
    for (const Tokens& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  struct Case {
    std::vector<uint8_t> tokens;
    const char* text;
  } cases[] = {
      {seq({one, two, {0x03}, three, {0x05}}), "(1+2)*3"},
      {seq({one, two, three, {0x03}, {0x04}}), "1-(2+3)"},
      {seq({one, two, {0x04}, three, {0x04}}), "1-2-3"},
      {seq({one, two, three, {0x07}, {0x07}}), "1^(2^3)"},
      {seq({one, two, {0x07}, three, {0x07}}), "1^2^3"},
      {seq({one, two, {0x03}, {0x13}}), "-(1+2)"},
      {seq({one, two, {0x03}, {0x14}}), "(1+2)%"},
      {seq({two, {0x13}, two, {0x07}}), "-2^2"},
      {seq({two, two, {0x13}, {0x07}}), "2^-2"},
      {seq({one, two, {0x0B}, three, {0x08}}), "(1=2)&3"},
      {seq({one, two, three, {0x03}, {0x08}}), "1&2+3"},
      {seq({one, two, {0x03}, {0x15}, three, {0x05}}), "(1+2)*3"},
      {seq({one, two, {0x03}, {0x42, 1, 4, 0}}), "SUM(1+2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeFormula(c.tokens, {}, links), c.text) << Hex(c.tokens);
    // The text computes what the tokens do: encoding it gives the same tokens, tParen apart.
    std::vector<uint8_t> again = EncodeFormula(std::string("=") + c.text, links);
    // Removes bytes by value, not tokens. That works because no operand in this table contains 15
    // hex; a case with the number 21 would lose part of its operand as well.
    std::erase(again, uint8_t(0x15));
    std::vector<uint8_t> original = c.tokens;
    std::erase(original, uint8_t(0x15));
    EXPECT_EQ(Hex(again), Hex(original)) << c.text;
  }
}

// Each entry breaks one rule of the token stream. For example, 44 needs four bytes and has two, 03
// finds no operands, two numbers without an operator leave two values, and 42 03 asks an empty
// stack for three arguments. Numbers 9 and 7 lie past the lists in Links().
TEST(FormulaDecoder, DamagedOrForeignTokensAreFormatErrors) {
  FormulaLinks links = Links();
  struct Case {
    std::vector<uint8_t> tokens;
    const char* message;
  } cases[] = {
      {Bytes({0x44, 0, 0}), "truncated"},
      {Bytes({0x03}), "operand that is missing"},
      {Bytes({0x1E, 1, 0, 0x1E, 2, 0}), "leaves 2 values"},
      {Bytes({0x41, 0xFF, 0x7F}), "function number 32767"},
      {Bytes({0x5A, 9, 0, 0, 0, 0, 0}), "EXTERNSHEET entry 9"},
      {Bytes({0x43, 7, 0, 0, 0}), "name number 7"},
      {Bytes({0x02, 0, 0, 0, 0}), "token 0x02"},
      {Bytes({0x42, 3, 4, 0}), "fewer arguments"},
  };
  for (const Case& c : cases) {
    try {
      DecodeFormula(c.tokens, {}, links);
      ADD_FAILURE() << Hex(c.tokens) << " decoded";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Entry 1 is within range but now belongs to another supBook than the 0 Links() uses, so it must
  // not be taken for a sheet of this workbook.
  FormulaLinks external = links;
  external.externSheets[1].supBook = 1;
  EXPECT_THROW(DecodeFormula(Bytes({0x5A, 1, 0, 0, 0, 0, 0}), {}, external), FormatError);
}

}  // namespace
}  // namespace kq::xls
