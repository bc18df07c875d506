/*
 * Checks how formula text becomes tokens and how tokens become text again. Column names are
 * converted both ways, single words are read as one token each, whole formulas keep their order
 * and blanks, and faulty ones are refused with a reason. ReadFormulaTokens, which hands tokens to
 * a sink, is held to the result of TokenizeFormula, so the two must agree on tokens and on
 * refusals. FormatReference and FormatFormula close the circle: a written reference must read back
 * as the same Reference.
 */
#include "platform/workbook/formula_lexer.h"

#include <gtest/gtest.h>


namespace kq::workbook {
namespace {

using K = FormulaTokenKind;

// Drops texts and references, so that a long formula can be compared as a plain list of kinds.
std::vector<K> Kinds(const std::vector<FormulaToken>& tokens) {
  std::vector<K> kinds;
  for (const auto& t : tokens) kinds.push_back(t.kind);
  return kinds;
}

TEST(ColumnNames, BothWaysAtTheEdges) {
  // The letters count from 1 with no zero digit, so Z (26) is followed by AA (27). BR is 2 * 26 +
  // 18 = 70, and IV is 9 * 26 + 22 = 256, the last column of the xls grid.
  struct Case {
    int number;
    const char* name;
  } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {70, "BR"}, {256, "IV"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnName(c.number), c.name);
    EXPECT_EQ(ColumnNumber(c.name, kXlsLimits), c.number);
  }
  EXPECT_EQ(ColumnNumber("iv", kXlsLimits), 256);
  // 0 means "no such column": IW would be 257, one past the grid. The same answer covers an empty
  // name and a word with a digit in it, which is not read up to its letters.
  EXPECT_EQ(ColumnNumber("IW", kXlsLimits), 0);
  EXPECT_EQ(ColumnNumber("AAA", kXlsLimits), 0);
  EXPECT_EQ(ColumnNumber("", kXlsLimits), 0);
  EXPECT_EQ(ColumnNumber("A1", kXlsLimits), 0);
  EXPECT_EQ(ColumnName(0), "");
  // Names do not depend on a grid; numbers stop at the grid's last column.
  EXPECT_EQ(ColumnName(257), "IW");
  // X, F and D give 24 * 676 + 6 * 26 + 4 = 16384.
  EXPECT_EQ(ColumnName(16384), "XFD");
  // Rows come first, then columns. With this wider grid the same IW that was refused above is
  // column 257.
  const SheetLimits wide{1048576, 16384};
  EXPECT_EQ(ColumnNumber("IW", wide), 257);
  EXPECT_EQ(ColumnNumber("xfd", wide), 16384);
  EXPECT_EQ(ColumnNumber("XFE", wide), 0);
  EXPECT_EQ(ColumnNumber("AAAA", wide), 0);
}

TEST(TokenizeFormula, ReferencesOfEveryShape) {
  // A Reference is written as sheet, first point, optional last point and a flag for #REF!. A
  // point is row, column, row absolute, column absolute, so B$7 is {7, 2, true, false}. Whole rows
  // have column 0 and whole columns have row 0.
  struct Case {
    const char* text;
    Reference ref;
  } cases[] = {
      {"A1", {std::nullopt, {1, 1, false, false}, std::nullopt, false}},
      {"$B$7", {std::nullopt, {7, 2, true, true}, std::nullopt, false}},
      {"B$7", {std::nullopt, {7, 2, true, false}, std::nullopt, false}},
      {"$B7", {std::nullopt, {7, 2, false, true}, std::nullopt, false}},
      {"iv65536", {std::nullopt, {65536, 256, false, false}, std::nullopt, false}},
      {"A1:$C$5", {std::nullopt, {1, 1, false, false}, RefPoint{5, 3, true, true}, false}},
      {"$1:$3", {std::nullopt, {1, 0, true, false}, RefPoint{3, 0, true, false}, false}},
      {"2:4", {std::nullopt, {2, 0, false, false}, RefPoint{4, 0, false, false}, false}},
      {"A:C", {std::nullopt, {0, 1, false, false}, RefPoint{0, 3, false, false}, false}},
      {"Sheet1!A1", {"Sheet1", {1, 1, false, false}, std::nullopt, false}},
      {"'My sheet'!$A$1:B2", {"My sheet", {1, 1, true, true}, RefPoint{2, 2, false, false}, false}},
      {"'It''s'!A1", {"It's", {1, 1, false, false}, std::nullopt, false}},
      {"考勤月报表!H5", {"考勤月报表", {5, 8, false, false}, std::nullopt, false}},
      {"Sheet1!#REF!", {"Sheet1", {}, std::nullopt, true}},
      {"'2024'!$1:$3", {"2024", {1, 0, true, false}, RefPoint{3, 0, true, false}, false}},
  };
  for (const auto& c : cases) {
    auto tokens = TokenizeFormula(c.text, kXlsLimits).value();
    ASSERT_EQ(tokens.size(), 1u) << c.text;
    EXPECT_EQ(tokens[0].kind, K::Reference) << c.text;
    EXPECT_EQ(tokens[0].ref, c.ref) << c.text;
    // The token keeps the text as written, with its quotes and letter case, while the reference
    // holds the sheet name with quotes removed and doubled apostrophes made single.
    EXPECT_EQ(tokens[0].text, c.text);
  }
}

TEST(TokenizeFormula, WordsThatAreNotReferences) {
  // The token's text may differ from the input: booleans and error values come out in capitals,
  // and strings lose their outer quotes and have doubled ones made single. A word that looks like
  // a cell but lies outside the grid becomes a name and is not refused.
  struct Case {
    const char* text;
    K kind;
    const char* tokenText;
  } cases[] = {
      {"IW1", K::Name, "IW1"},        // past the last column
      {"A65537", K::Name, "A65537"},  // past the last row
      {"A1B", K::Name, "A1B"},       {"Total", K::Name, "Total"},
      {"true", K::Boolean, "TRUE"},  {"#DIV/0!", K::Error, "#DIV/0!"},
      {"#n/a", K::Error, "#N/A"},    {"1.5E+3", K::Number, "1.5E+3"},
      {".5", K::Number, ".5"},       {"\"a\"\"b\"", K::String, "a\"b"},
      {"\"\"", K::String, ""},
  };
  for (const auto& c : cases) {
    auto tokens = TokenizeFormula(c.text, kXlsLimits).value();
    ASSERT_EQ(tokens.size(), 1u) << c.text;
    EXPECT_EQ(tokens[0].kind, c.kind) << c.text;
    EXPECT_EQ(tokens[0].text, c.tokenText) << c.text;
  }
}

TEST(TokenizeFormula, WholeFormulasKeepTheirOrderAndSpaces) {
  // The leading = gives no token, so index 0 is the function and index 10 the <> of the
  // comparison. Blanks are tokens of their own, which lets the text be written back with its
  // spacing.
  auto tokens = TokenizeFormula("=Sum($H5:$H35) + IF(A1<>0, \"x\", -B2%)", kXlsLimits).value();
  EXPECT_EQ(Kinds(tokens),
            (std::vector<K>{K::Function,  K::OpenParen, K::Reference, K::CloseParen, K::Space,
                            K::Operator,  K::Space,     K::Function,  K::OpenParen,  K::Reference,
                            K::Operator,  K::Number,    K::Separator, K::Space,      K::String,
                            K::Separator, K::Space,     K::Operator,  K::Reference,  K::Operator,
                            K::CloseParen}));
  EXPECT_EQ(tokens[0].text, "SUM");
  EXPECT_EQ(tokens[10].text, "<>");
  // The text comes back without the =, with SUM in capitals and with the quotes around x restored.
  EXPECT_EQ(FormatFormula(tokens), "SUM($H5:$H35) + IF(A1<>0, \"x\", -B2%)");
}

TEST(TokenizeFormula, ComparisonOperatorsOfTwoCharacters) {
  auto tokens = TokenizeFormula("A1<=B1>=C1&D1^2", kXlsLimits).value();
  std::vector<std::string> ops;
  // Only operators are kept. A <= read as two operators would show up here as two entries.
  for (const auto& t : tokens)
    if (t.kind == K::Operator) ops.push_back(t.text);
  EXPECT_EQ(ops, (std::vector<std::string>{"<=", ">=", "&", "^"}));
}

TEST(TokenizeFormula, ArrayConstantsAndBlanksBetweenReferences) {
  // Inside braces a comma separates values and a semicolon separates rows. The minus of -2 is an
  // operator of its own, not part of the number.
  EXPECT_EQ(Kinds(*TokenizeFormula("={1,-2;\"a\",TRUE}", kXlsLimits)),
            (std::vector<K>{K::OpenBrace, K::Number, K::Separator, K::Operator, K::Number,
                            K::RowSeparator, K::String, K::Separator, K::Boolean, K::CloseBrace}));
  // A blank between two references is Excel's intersection operator. Dropping it would join the
  // text into A1:B2B1.
  std::vector<FormulaToken> isect = *TokenizeFormula("=A1:B2 B1", kXlsLimits);
  EXPECT_EQ(Kinds(isect), (std::vector<K>{K::Reference, K::Space, K::Reference}));
  EXPECT_EQ(FormatFormula(isect), "A1:B2 B1");
}

TEST(TokenizeFormula, RefusesWhatStartsNoToken) {
  // Among these are a string and a sheet name that are never closed, a quoted sheet name without
  // its !, a sheet with no reference after it and an unknown error value.
  for (const char* bad : {"=A1 @ 2", "=\"open", "='Sheet1", "='Sheet1'A1", "=Sheet1!", "=#WHAT?",
                          "=1|2", "=$$A1"}) {
    std::string why;
    EXPECT_FALSE(TokenizeFormula(bad, kXlsLimits, &why)) << bad << " was accepted";
    // The reason must quote the whole formula, so that a reader of the message can find the cell
    // it came from.
    EXPECT_NE(why.find(bad), std::string::npos) << why;
    EXPECT_NE(why.find("character"), std::string::npos) << why;
    EXPECT_FALSE(TokenizeFormula(bad, kXlsLimits)) << "the same without a reason asked for";
  }
}

// Readers that keep nothing of most tokens are handed them one by one: the same tokens, and
// the same refusal once those before the fault have gone by.
TEST(ReadFormulaTokens, HandsOnTheTokensTokenizeFormulaReturns) {
  // The sink gets a string_view, so the text is copied into a string of the token's own before it
  // is kept.
  struct Collect : FormulaTokenSink {
    std::vector<FormulaToken> tokens;
    void Token(FormulaTokenKind kind, std::string_view text, const Reference& ref) override {
      tokens.push_back(FormulaToken{kind, std::string(text), ref});
    }
  };
  for (const char* formula : {"=Sum($H5:$H35) + IF(A1<>0, \"x\"\"y\", -B2%)", "='My ''s'!A1:B2 B1",
                              "={1,-2;\"a\",TRUE}", "=Data!#REF!+#N/A", "=sum(A:C,$1:$3,Rate)"}) {
    // A new sink for each formula, since tokens pile up in it.
    Collect sink;
    ASSERT_TRUE(ReadFormulaTokens(formula, kXlsLimits, sink)) << formula;
    EXPECT_EQ(sink.tokens, TokenizeFormula(formula, kXlsLimits).value()) << formula;
  }
  Collect sink;
  std::string why, tokenizeWhy;
  EXPECT_FALSE(ReadFormulaTokens("=A1+B2 @ 2", kXlsLimits, sink, &why));
  EXPECT_FALSE(TokenizeFormula("=A1+B2 @ 2", kXlsLimits, &tokenizeWhy));
  EXPECT_EQ(why, tokenizeWhy);
  // The four tokens before the @ have already been delivered when the call returns false. A sink
  // must therefore be ready to throw away part of a formula.
  EXPECT_EQ(Kinds(sink.tokens), (std::vector<K>{K::Reference, K::Operator, K::Reference, K::Space}));
}

TEST(FormatReference, QuotesSheetNamesThatNeedIt) {
  // Quotes are needed for a blank, an apostrophe or a hyphen, for a name of digits, and for names
  // that read as a cell in either notation, such as A1 and R1C1. Chinese characters need none.
  struct Case {
    const char* sheet;
    const char* expected;
  } cases[] = {
      {"Sheet1", "Sheet1!$A$1"},
      {"My sheet", "'My sheet'!$A$1"},
      {"It's", "'It''s'!$A$1"},
      {"2024", "'2024'!$A$1"},
      {"A1", "'A1'!$A$1"},
      {"R1C1", "'R1C1'!$A$1"},
      {"考勤月报表", "考勤月报表!$A$1"},
      {"a-b", "'a-b'!$A$1"},
  };
  for (const auto& c : cases) {
    Reference ref{std::string(c.sheet), {1, 1, true, true}, std::nullopt, false};
    EXPECT_EQ(FormatReference(ref), c.expected);
    // And what is written reads back as the same reference.
    auto tokens = TokenizeFormula(c.expected, kXlsLimits).value();
    ASSERT_EQ(tokens.size(), 1u) << c.expected;
    EXPECT_EQ(tokens[0].ref, ref) << c.expected;
  }
  Reference gone{std::string("Data"), {}, std::nullopt, true};
  EXPECT_EQ(FormatReference(gone), "Data!#REF!");
  gone.sheet.reset();
  EXPECT_EQ(FormatReference(gone), "#REF!");
}

}  // namespace
}  // namespace kq::workbook
