/*
 * ParseStoredDate accepts a zero-padded yyyy-mm-dd, alone or followed by one blank and hh:mm:ss,
 * and answers other text with an empty optional rather than an error.
 */
#include "platform/ado/stored_date.h"

#include <gtest/gtest.h>

namespace kq::ado {
namespace {

// 1899-12-30 is serial 0, so the result has to be judged by has_value(), not by its number. A
// stored time of 00:00:00 gives the same Date as the day alone.
TEST(StoredDateTest, ReadsTheTwoStoredForms) {
  const std::pair<const char*, Date> cases[] = {
      {"2024-01-31", Date::FromYmd(2024, 1, 31)},
      {"2024-02-29", Date::FromYmd(2024, 2, 29)},
      {"1899-12-30", Date(0)},
      {"0100-01-01", Date::FromYmd(100, 1, 1)},
      {"9999-12-31", Date::FromYmd(9999, 12, 31)},
      {"2024-01-31 08:30:05", Date::FromYmdHms(2024, 1, 31, 8, 30, 5)},
      {"2024-01-31 00:00:00", Date::FromYmd(2024, 1, 31)},
      {"2024-12-31 23:59:59", Date::FromYmdHms(2024, 12, 31, 23, 59, 59)},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const std::optional<Date> date = ParseStoredDate(text);
    // ASSERT ends the test here, since the next line dereferences the optional, which must not be
    // empty.
    ASSERT_TRUE(date.has_value());
    EXPECT_DOUBLE_EQ(date->serial(), expected.serial());
  }
}

TEST(StoredDateTest, LeavesEveryOtherTextAlone) {
  const char* cases[] = {
      "",
      "2024-1-31",  // digits not padded
      "2024/01/31",
      "2024-02-30",  // no such day
      "2023-02-29",  // not a leap year
      "2024-13-01",
      "2024-00-10",
      "2024-01-00",
      "0099-12-31",   // before the calendar of the runtime
      "2024-01-31 ",  // trailing blank
      " 2024-01-31",
      "2024-01-31T08:30:05",
      "2024-01-31 08:30",
      "2024-01-31 24:00:00",
      "2024-01-31 08:60:00",
      "2024-01-31 08:30:60",
      "2024-01-31 08:3a:00",
      "abcd-ef-gh",
      "+024-01-31",
      "20240131",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseStoredDate(text).has_value());
  }
}

}  // namespace
}  // namespace kq::ado
