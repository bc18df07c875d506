#include "platform/ado/lifted_literals.h"

#include <gtest/gtest.h>

namespace kq::ado {
namespace {

TEST(LiftComparedLiteralsTest, LiftsTheLiteralsComparedWithEqualsBeyondTheResultColumns) {
  // The values stand in the order of their markers, with the quotes removed and doubled ones
  // undone: 'O''Neil' becomes O'Neil. An empty literal still gets a marker and an empty value.
  // Quoted names and comments are passed over even when they contain something like b='1'.
  struct Case {
    std::string text;
    std::string lifted;
    std::vector<std::string> values;
  } cases[] = {
      {" Select WorkDate,RestDate From Ex_Rest Where EmpID='0012' And WorkDate='2024-05-04'",
       " Select WorkDate,RestDate From Ex_Rest Where EmpID=? And WorkDate=?",
       {"0012", "2024-05-04"}},
      {"select a from t where b = 'O''Neil' and c='' ;", "select a from t where b = ? and c=? ;",
       {"O'Neil", ""}},
      {"/* who */ SELECT a FROM t WHERE \"b='1'\"='x' AND [c=d]='y' -- e='z'\n",
       "/* who */ SELECT a FROM t WHERE \"b='1'\"=? AND [c=d]=? -- e='z'\n", {"x", "y"}},
      // A subquery in FROM: its result columns name the outer ones and keep their literals.
      {"SELECT * FROM (SELECT a='k' FROM t WHERE b='x') WHERE (c='y' OR d IN (SELECT e FROM u "
       "WHERE f='z'))",
       "SELECT * FROM (SELECT a='k' FROM t WHERE b=?) WHERE (c=? OR d IN (SELECT e FROM u "
       "WHERE f=?))",
       {"x", "y", "z"}},
      {"SELECT a FROM t WHERE b='水' COLLATE BINARY", "SELECT a FROM t WHERE b=? COLLATE BINARY",
       {"水"}},
  };
  for (const Case& k : cases) {
    const std::optional<LiftedLiterals> lifted = LiftComparedLiterals(k.text);
    // An assertion, because the lines below dereference the result.
    ASSERT_TRUE(lifted) << k.text;
    EXPECT_EQ(lifted->text, k.lifted);
    EXPECT_EQ(lifted->values, k.values) << k.text;
  }
}

TEST(LiftComparedLiteralsTest, LeavesEveryOtherTextAsItStands) {
  // A text with markers of its own is left whole, since an added marker would shift the positions
  // of the caller's values. Operators such as <=, >= and != also put "=" right before the literal,
  // so looking at that one character is not enough.
  const char* texts[] = {
      "UPDATE t SET a='x' WHERE b='y'",                          // not a query
      "EXPLAIN QUERY PLAN SELECT a FROM t WHERE b='y'",          // not a SELECT
      "SELECT a FROM t WHERE b IN ('x', 'y') AND c LIKE 'z%'",   // not compared with "="
      "SELECT a='x', b FROM t",                                  // result columns
      "SELECT (SELECT 1 FROM u WHERE c='x') FROM t",             // inside a result column
      "SELECT a IS DISTINCT FROM b, c='x' FROM t",               // an operator, not the FROM
      "SELECT a FROM t WHERE b==='x' OR b<='x' OR b>='x' OR b<>'x' OR b!='x'",
      "SELECT a FROM t WHERE b=x'41'",                           // a blob
      "SELECT a FROM t WHERE b=? AND c='x'",                     // markers of its own
      "SELECT a FROM t WHERE b=:b AND c='x'",
      "SELECT a FROM t WHERE b=@b AND c='x'",
      "SELECT a FROM t WHERE b=$b AND c='x'",
      "SELECT a FROM t WHERE b='x",                              // left open
      "SELECT a FROM t WHERE b='x')",                            // unbalanced
      "SELECT a FROM t WHERE b=1",
      "",
  };
  for (const char* text : texts) EXPECT_FALSE(LiftComparedLiterals(text)) << text;
}

// Nested 63 deep a literal is lifted; one level more and the text runs as it stands.
TEST(LiftComparedLiteralsTest, LiftsInsideParenthesesUpToTheirDepth) {
  const auto nested = [](int depth) {
    return "SELECT a FROM t WHERE " + std::string(static_cast<size_t>(depth), '(') + "b='x'" +
           std::string(static_cast<size_t>(depth), ')');
  };
  const std::optional<LiftedLiterals> deep = LiftComparedLiterals(nested(63));
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->text,
            "SELECT a FROM t WHERE " + std::string(63, '(') + "b=?" + std::string(63, ')'));
  EXPECT_EQ(deep->values, std::vector<std::string>{"x"});
  EXPECT_FALSE(LiftComparedLiterals(nested(64)));
}

}  // namespace
}  // namespace kq::ado
