// Column letters for range addresses and query aliases.
#include "export/column_address.h"

#include <gtest/gtest.h>

namespace kq::testing {
namespace {

// Reads letters back as a column number, independently of the code under test.
int ColumnOfLetters(const std::string& letters) {
  int n = 0;
  for (char c : letters) {
    // Anything but a capital ends in -1, so a stray '$' or small letter can never equal a column
    // from 1 up.
    if (c < 'A' || c > 'Z') return -1;
    // Letters count as digits 1 to 26 with no zero: "BQ" gives 2, then 2 * 26 + 17 = 69.
    n = n * 26 + (c - 'A' + 1);
  }
  return n;
}

// 70 is the last column with letters of its own; 71 and up, 0 and negatives fall back to the same
// "$BR".
TEST(ColumnAbsRef, ListedValuesAndSaturation) {
  const struct {
    int32_t column;
    const char* expected;
  } cases[] = {{1, "$A"},    {26, "$Z"},         {27, "$AA"},       {52, "$AZ"}, {53, "$BA"},
               {69, "$BQ"},  {70, "$BR"},        {71, "$BR"},       {0, "$BR"},  {-1, "$BR"},
               {300, "$BR"}, {INT32_MIN, "$BR"}, {INT32_MAX, "$BR"}};
  for (const auto& c : cases) EXPECT_EQ(common::ColumnAbsRef(c.column), c.expected) << c.column;
}

TEST(ColumnAbsRef, EveryColumnBelowTheLimitNamesItself) {
  // Ends at 69 because from 70 on "$BR" can also be the saturated answer.
  for (int32_t column = 1; column <= 69; ++column) {
    const std::string ref = common::ColumnAbsRef(column);
    ASSERT_EQ(ref[0], '$');
    EXPECT_EQ(ColumnOfLetters(ref.substr(1)), column) << ref;
  }
}

// Column 256 is "IV" (9 * 26 + 22), and numbers outside 1 to 256 on either side get it too.
TEST(ColumnLetter, ListedValuesAndOutOfRange) {
  const struct {
    int16_t column;
    const char* expected;
  } cases[] = {{1, "A"},    {26, "Z"},  {27, "AA"},        {52, "AZ"},       {53, "BA"},
               {78, "BZ"},  {79, "CA"}, {255, "IU"},       {256, "IV"},      {0, "IV"},
               {257, "IV"}, {-1, "IV"}, {INT16_MIN, "IV"}, {INT16_MAX, "IV"}};
  for (const auto& c : cases) EXPECT_EQ(common::ColumnLetter(c.column), c.expected) << c.column;
}

TEST(ColumnLetter, EveryColumnOfTheSheetNamesItself) {
  for (int16_t column = 1; column <= 256; ++column)
    EXPECT_EQ(ColumnOfLetters(common::ColumnLetter(column)), column);
}

}  // namespace
}  // namespace kq::testing
