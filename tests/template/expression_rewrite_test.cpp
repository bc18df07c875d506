// Rewriting a data cell's captions into column names.
#include "template/expression_rewrite.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kq::common {
namespace {

// A dictionary of captions, recording every caption it was asked for.
struct Dictionary {
  std::map<std::string, std::string> columns{
      {"P", "X"}, {"Q", "Y"}, {"工时", "WorkHours"}, {"A", "Col1"}, {"AB", "Col2"}};
  std::vector<std::string> asked;
  CaptionToColumn Lookup() {
    return [this](const std::string& caption) {
      asked.push_back(caption);
      const auto it = columns.find(caption);
      return it == columns.end() ? std::string() : it->second;
    };
  }
};

TEST(RewriteExpressionTest, KnownCaptionsBecomeColumnNamesAndTheRestStays) {
  const struct {
    const char* text;
    const char* expression;
  } cases[] = {
      {"[P]", "[X]"},
      {"[P]*8", "[X]*8"},
      {"[P]+[Q]", "[X]+[Y]"},
      {"round([P]/60,1)", "round([X]/60,1)"},
      {"［工时］*60", "［WorkHours］*60"},  // full-width brackets stay
      {"[工时］", "[WorkHours］"},
      {"[未知]*2", "[未知]*2"},
      {"[未知]+[P]", "[未知]+[X]"},
      {"[]", "[]"},
      {"]P[", "]P["},
      // Every occurrence of a known caption is replaced, bracketed or not.
      {"[P]+P", "[X]+X"},
      // A closing bracket takes what follows the most recent opening one.
      {"[[P]]", "[[X]]"},
      // Replacements work on the expression as it has become: "A" inside "AB" goes first.
      {"[AB]+[A]", "[Col2]+[Col1]"},
      {"[A]+[AB]", "[Col1]+[Col1B]"},
  };
  for (const auto& c : cases) {
    Dictionary dictionary;
    EXPECT_EQ(RewriteExpression(c.text, dictionary.Lookup()), c.expression) << c.text;
  }
}

TEST(RewriteExpressionTest, AsksForEachBracketedCaptionInTextOrder) {
  Dictionary dictionary;
  RewriteExpression("[Q]+[] + [[P]] + ]x[", dictionary.Lookup());
  // The last "]" still closes on the opening bracket before P.
  const std::vector<std::string> expected = {"Q", "P", "P]", "P]] + "};
  EXPECT_EQ(dictionary.asked, expected);
}

}  // namespace
}  // namespace kq::common
