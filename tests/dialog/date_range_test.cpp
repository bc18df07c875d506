/*
 * Checks the arithmetic that turns a month date and four 16-bit settings into a begin and an end
 * date, and the reverse step that derives the settings from two picked dates. Forward cases go
 * through ComputeDateRange and reverse ones through RangeSettingsFromPickers; one test chains the
 * two. Begin and end are mostly compared by serial number, so a stray time of day fails a case
 * just as a wrong day does. The last tests cover a month distance too large for its type and the
 * month start built from two texts.
 */
#include "dialog/date_range.h"

#include <gtest/gtest.h>

#include "platform/basic/runtime_error.h"

namespace kq::common {
namespace {

Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }
// The order is begin month offset, end month offset, begin day, end day. S(-1, 0, 26, 25) for
// March 2021 therefore means 26 February to 25 March.
RangeSettings S(int bf, int ef, int bv, int ev) {
  return {Int16(static_cast<int16_t>(bf)), Int16(static_cast<int16_t>(ef)),
          Int16(static_cast<int16_t>(bv)), Int16(static_cast<int16_t>(ev))};
}

struct RangeCase {
  const char* what;
  Date m;
  RangeSettings settings;
  Date begin;
  Date end;
};

TEST(DateRange, FollowsTheSettingsRelativeToTheChosenMonth) {
  // The two ends treat a day past the month's end differently. For February 2021 with days 31 and
  // 30, the begin is 1 February plus 30 days, which is 3 March, while the end stops at 28
  // February, so the end can lie before the begin.
  const RangeCase cases[] = {
      {"defaults give the whole month", D(2021, 3, 1), kDefaultRangeSettings, D(2021, 3, 1),
       D(2021, 3, 31)},
      {"defaults in a leap February", D(2024, 2, 1), kDefaultRangeSettings, D(2024, 2, 1),
       D(2024, 2, 29)},
      {"previous month's 26th to this month's 25th", D(2021, 3, 1), S(-1, 0, 26, 25),
       D(2021, 2, 26), D(2021, 3, 25)},
      {"begin day past February's end runs into March; end falls back to the last day",
       D(2021, 2, 1), S(0, 0, 31, 30), D(2021, 3, 3), D(2021, 2, 28)},
      {"end day 31 in April is the 30th", D(2021, 4, 1), S(0, 0, 2, 31), D(2021, 4, 2),
       D(2021, 4, 30)},
      {"begin day 1 ignores the end day", D(2021, 3, 1), S(0, 0, 1, 30), D(2021, 3, 1),
       D(2021, 3, 31)},
      {"end day 0 means the last day", D(2021, 3, 1), S(0, 0, 5, 0), D(2021, 3, 5),
       D(2021, 3, 31)},
      {"begin day 0 keeps the month's first day", D(2021, 3, 1), S(0, 0, 0, 20), D(2021, 3, 1),
       D(2021, 3, 31)},
      {"end in the next month", D(2021, 12, 1), S(0, 1, 16, 15), D(2021, 12, 16),
       D(2022, 1, 15)},
      {"period date mid-month with the defaults", D(2021, 3, 15), kDefaultRangeSettings,
       D(2021, 3, 15), D(2021, 3, 28)},
      {"the settings of a dialog that was never opened", D(2021, 3, 1), S(0, 0, 0, 0),
       D(2021, 3, 1), D(2021, 3, 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DateRange r = ComputeDateRange(c.m, c.settings);
    EXPECT_EQ(r.begin.serial(), c.begin.serial());
    EXPECT_EQ(r.end.serial(), c.end.serial());
  }
}

TEST(DateRange, KeepsTheTimeOfDayOfTheMonthDate) {
  const Date m = Date::FromYmdHms(2021, 3, 15, 14, 0, 0);
  const DateRange r = ComputeDateRange(m, kDefaultRangeSettings);
  EXPECT_EQ(r.begin.serial(), m.serial());
  EXPECT_EQ(r.end.Day(), 28);
  EXPECT_EQ(r.end.Hour(), 14);
}

// Each offset is a count of calendar months from the chosen month and each value is the day of the
// month. From January 2021, 5 December 2020 gives -1 and 5, and 4 February 2022 gives 13 and 4.
TEST(DateRange, PickersGiveBackTheSettingsThatFormedThem) {
  struct Case {
    Date m, begin, end;
    RangeSettings expected;
  } cases[] = {
      {D(2021, 3, 1), D(2021, 2, 26), D(2021, 3, 25), S(-1, 0, 26, 25)},
      {D(2021, 3, 1), D(2021, 3, 1), D(2021, 3, 30), S(0, 0, 1, 30)},
      {D(2021, 3, 1), D(2021, 3, 1), D(2021, 3, 31), S(0, 0, 1, 31)},
      {D(2021, 1, 1), D(2020, 12, 5), D(2022, 2, 4), S(-1, 13, 5, 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RangeSettingsFromPickers(c.m, c.begin, c.end), c.expected)
        << c.begin.Format("yyyy-mm-dd") << " .. " << c.end.Format("yyyy-mm-dd");
  }
}

// Not every range survives this trip: 1 to 30 March is stored as days 1 and 30, but begin day 1
// makes the forward step end on the 31st.
TEST(DateRange, RoundTripOfTheUsualSettingsIsStable) {
  const Date m = D(2021, 3, 1);
  const RangeSettings s = S(-1, 0, 26, 25);
  const DateRange r = ComputeDateRange(m, s);
  EXPECT_EQ(RangeSettingsFromPickers(m, r.begin, r.end), s);
}

TEST(DateRange, MonthDistanceBeyond16BitsOverflows) {
  try {
    // From January 2021 to January 4800 is 2779 years, or 33348 months, which is above the 16-bit
    // limit of 32767.
    RangeSettingsFromPickers(D(2021, 1, 1), D(2021, 1, 1), D(4800, 1, 1));
    FAIL() << "no overflow";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 6);
  }
}

// Blanks around the year are ignored, while an empty year raises an error instead of counting as
// zero.
TEST(DateRange, MonthStartFromTheTwoBoxes) {
  EXPECT_EQ(MonthStart(" 2021 ", "3").serial(), D(2021, 3, 1).serial());
  EXPECT_EQ(MonthStart("2021", "12").serial(), D(2021, 12, 1).serial());
  EXPECT_THROW(MonthStart("", "3"), RuntimeError);
}

}  // namespace
}  // namespace kq::common
