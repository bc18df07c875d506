/*
 * Runs tables of texts through two checks that share a convention: an empty optional means the
 * text is acceptable. ForbiddenExpressionPart fills it with the offending token, SumCellProblem
 * with a message that names the cell. The two tests share no state.
 */
#include "template/expression_check.h"

#include <gtest/gtest.h>

#include "template/sum_cell.h"

namespace kq::common {
namespace {

// SELECT counts only as a whole word, in any case, and is reported in capitals: SeLeCt gives
// SELECT.
TEST(ForbiddenExpressionPart, QueriesStatementsAndCommentsAreFoundArithmeticIsNot) {
  const struct {
    const char* text;
    const char* found;  // nullptr: nothing forbidden
  } cases[] = {
      {"[姓名]||(SELECT group_concat(UserName) FROM HostUser)", "SELECT"},
      {"(select max(Pay) from WageDetail)", "SELECT"},
      {"[a]+(SeLeCt 1)", "SELECT"},
      {"SELECT", "SELECT"},
      {"[加班工时]*60;DROP TABLE Persinfo", ";"},
      {"[加班工时] -- the rest of the query", "--"},
      {"[加班工时] /* hidden */", "/*"},
      {"[出勤工时]*60", nullptr},
      {"Round([出勤工时]/8, 1)", nullptr},
      {"[a]-[b]", nullptr},
      {"[a]- -[b]", nullptr},           // a minus a negative, blanks between
      {"[SELECTED]+[PRESELECT]", nullptr},  // other words that hold the letters
      {"[选择]", nullptr},
      {"'a/b'*2", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> found = ForbiddenExpressionPart(c.text);
    // The streamed *found is evaluated only when EXPECT_FALSE fails, so an empty optional is not
    // dereferenced.
    if (c.found)
      EXPECT_EQ(found, std::optional<std::string>(c.found)) << c.text;
    else
      EXPECT_FALSE(found) << c.text << " holds " << *found;
  }
}

// IV is column 9*26+22 = 256 and passes; IW, 257, is refused. Blanks are not trimmed.
TEST(SumCellProblem, OneColumnOfTheSheetOnly) {
  const struct {
    const char* between;
    bool fine;
  } cases[] = {{"A", true},   {"H", true},    {"iv", true},  {"IV", true}, {"$I", true},
               {"IW", false}, {"$$", false},  {"ABC", false}, {"", false}, {"1", false},
               {"A1", false}, {" C ", false}, {"工时", false}, {"$", false}};
  for (const auto& c : cases) {
    // Row 4, then column 9 counted from 1, hence I4 in the message.
    const std::optional<std::string> problem = SumCellProblem({4, 9, c.between});
    EXPECT_EQ(!problem, c.fine) << c.between;
    if (problem) {
      EXPECT_NE(problem->find("at I4"), std::string::npos) << *problem;
    }
  }
}

}  // namespace
}  // namespace kq::common
