/*
 * Date is a calendar day and a time of day packed into one double, its serial, and these tests fix
 * how the two are converted, moved, written and read. Whole days count from 1899-12-30, and the
 * fraction is the time of day. The calendar runs from 0100-01-01 to 9999-12-31, and values outside
 * it raise errors. Expected values come from fixed tables, from std::chrono, and from feeding the
 * output of Format back into Parse.
 */
#include "platform/basic/date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

#include "tests/platform/basic/expect_runtime_error.h"

namespace kq {
namespace {

struct Ymd {
  int y, m, d;
};

// EXPECT rather than ASSERT lets one wrong date report its year, month and day together; the
// context names the table row.
void ExpectYmd(Date date, Ymd want, const std::string& context) {
  EXPECT_EQ(date.Year(), want.y) << context;
  EXPECT_EQ(date.Month(), want.m) << context;
  EXPECT_EQ(date.Day(), want.d) << context;
}

// 1900-02-28 is 60 and 1900-03-01 is 61, with no serial between them for a 29 February, because
// 1900 is not a leap year.
TEST(DateTest, KnownSerials) {
  const struct {
    Ymd ymd;
    double serial;
  } cases[] = {
      {{1899, 12, 30}, 0},      {{1899, 12, 31}, 1},       {{1900, 1, 1}, 2},
      {{1900, 2, 28}, 60},      {{1900, 3, 1}, 61},        {{1899, 12, 29}, -1},
      {{2000, 2, 29}, 36585},   {{2024, 1, 1}, 45292},     {{100, 1, 1}, -657434},
      {{9999, 12, 31}, 2958465}, {{1970, 1, 1}, 25569},
  };
  for (const auto& c : cases) {
    const std::string context = std::to_string(c.ymd.y) + "-" + std::to_string(c.ymd.m) + "-" +
                                std::to_string(c.ymd.d);
    EXPECT_EQ(Date::FromYmd(c.ymd.y, c.ymd.m, c.ymd.d).serial(), c.serial) << context;
    ExpectYmd(Date(c.serial), c.ymd, context);
  }
}

// Every day of the years around the 1900 boundary and three leap-year turns, checked against
// the standard library's calendar.
TEST(DateTest, RoundTripsEveryDayAgainstStdChrono) {
  using namespace std::chrono;
  const sys_days origin = sys_days(year{1899} / December / 30);
  // The ranges take in negative serials, the leap year 2000 and the common years 1900 and 2100.
  for (const auto& [from_year, to_year] : {std::pair{1896, 1905}, {1999, 2001}, {2023, 2025}, {2099, 2101}}) {
    for (sys_days day = sys_days(year{from_year} / January / 1);
         day <= sys_days(year{to_year} / December / 31); day += days{1}) {
      const year_month_day ymd(day);
      const int y = int(ymd.year()), m = int(unsigned(ymd.month())), d = int(unsigned(ymd.day()));
      const double serial = double((day - origin).count());
      const Date date = Date::FromYmd(y, m, d);
      ASSERT_EQ(date.serial(), serial) << y << "-" << m << "-" << d;
      ASSERT_EQ(date.Year(), y) << serial;
      ASSERT_EQ(date.Month(), m) << serial;
      ASSERT_EQ(date.Day(), d) << serial;
      // c_encoding counts from Sunday as 0, Weekday from Sunday as 1 up to Saturday as 7.
      ASSERT_EQ(date.Weekday(), int(weekday(day).c_encoding()) + 1) << serial;
      ASSERT_EQ(date.DaysInMonth(), int(unsigned((ymd.year() / ymd.month() / std::chrono::last).day())));
    }
  }
}

// Months carry into the year before days are counted on: month 25 of 2024 is January 2026. Day 0
// is the last day of the month before, and day -1 the one before that. Years 24 and 29 land in the
// 2000s, 30 and 99 in the 1900s, and 100 stands as written.
TEST(DateTest, DateSerialCarriesMonthsAndDays) {
  const struct {
    int y, m, d;
    Ymd want;
  } cases[] = {
      {2021, 13, 1, {2022, 1, 1}},  {2024, 3, 0, {2024, 2, 29}},  {2023, 3, 0, {2023, 2, 28}},
      {2024, 0, 1, {2023, 12, 1}},  {2024, -1, 1, {2023, 11, 1}}, {2024, 1, 32, {2024, 2, 1}},
      {2024, 1, -1, {2023, 12, 30}}, {2024, 25, 1, {2026, 1, 1}}, {2024, 2, 30, {2024, 3, 1}},
      {1900, 2, 29, {1900, 3, 1}},  {24, 1, 1, {2024, 1, 1}},     {29, 12, 31, {2029, 12, 31}},
      {30, 1, 1, {1930, 1, 1}},     {99, 12, 31, {1999, 12, 31}}, {100, 1, 1, {100, 1, 1}},
  };
  for (const auto& c : cases)
    ExpectYmd(Date::FromYmd(c.y, c.m, c.d), c.want,
              std::to_string(c.y) + "," + std::to_string(c.m) + "," + std::to_string(c.d));
}

// The limit applies to the date after carrying: 9999-12-32 would be 10000-01-01, and day 0 of
// January 100 would fall in year 99.
TEST(DateTest, DateSerialOutsideTheCalendarRaises5) {
  EXPECT_RUNTIME_ERROR(Date::FromYmd(10000, 1, 1), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Date::FromYmd(9999, 12, 32), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Date::FromYmd(100, 1, 0), ErrorNumber::kInvalidCall);
  EXPECT_EQ(Date::FromYmdHms(9999, 12, 31, 23, 59, 59).Second(), 59);
}

// Building a Date from an out-of-range double succeeds; the error comes when a field, a text or a
// sum is asked for, even with AddDays(0). The limits apply to the whole day, so -657434.5 is still
// noon on the first day and 2958465.99 is 23:45:36 on the last.
TEST(DateTest, SerialsOutsideTheCalendarHaveNoFields) {
  for (double serial : {-657435.0, 2958466.0, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
    const Date d(serial);
    EXPECT_RUNTIME_ERROR(d.Year(), ErrorNumber::kOverflow);
    EXPECT_RUNTIME_ERROR(d.Weekday(), ErrorNumber::kOverflow);
    EXPECT_RUNTIME_ERROR(d.Format("yyyy"), ErrorNumber::kOverflow);
    EXPECT_RUNTIME_ERROR(d.AddDays(0), ErrorNumber::kOverflow);
  }
  EXPECT_EQ(Date(-657434.5).Year(), 100);
  EXPECT_EQ(Date(2958465.99).Year(), 9999);
}

TEST(DateTest, TimeOfDayCarriesAndRoundsToTheSecond) {
  const Date t = Date::FromYmdHms(2024, 1, 5, 9, 3, 7);
  EXPECT_DOUBLE_EQ(t.serial(), 45296 + (9 * 3600 + 3 * 60 + 7) / 86400.0);
  EXPECT_EQ(t.Hour(), 9);
  EXPECT_EQ(t.Minute(), 3);
  EXPECT_EQ(t.Second(), 7);
  EXPECT_EQ(t.DatePart().serial(), 45296);

  const Date carried = Date::FromYmdHms(2024, 1, 31, 23, 59, 60);
  ExpectYmd(carried, {2024, 2, 1}, "second 60 carries into the next day");
  EXPECT_EQ(carried.Hour(), 0);
  ExpectYmd(Date::FromYmdHms(2024, 3, 1, -1, 0, 0), {2024, 2, 29}, "hour -1");
  EXPECT_EQ(Date::FromYmdHms(2024, 3, 1, -1, 0, 0).Hour(), 23);

  // Half a second before midnight reads as the next day's 00:00:00, consistently in every field.
  const Date almost(45296 + (86400 - 0.4) / 86400.0);
  // 86399.6 seconds round to 86400, so rounding has to come before the serial is split into day
  // and time. Split first, the same moment would show the 5th with a 24th hour.
  ExpectYmd(almost, {2024, 1, 6}, "rounded up to midnight");
  EXPECT_EQ(almost.Hour(), 0);
  EXPECT_EQ(almost.Weekday(), 7);
  EXPECT_EQ(almost.DatePart().serial(), 45297);
}

TEST(DateTest, NegativeSerialsRunTheirTimeOfDayForwards) {
  // The whole part names the day and the size of the fraction the time: -1.25 is day -1 at 06:00.
  // Taking the floor would wrongly give day -2 at 18:00, whose serial is -2.75.
  const Date d(-1.25);
  ExpectYmd(d, {1899, 12, 29}, "-1.25");
  EXPECT_EQ(d.Hour(), 6);
  EXPECT_EQ(d.Weekday(), 6);  // a Friday
  EXPECT_EQ(d.DatePart().serial(), -1);
  EXPECT_EQ(Date::FromYmdHms(1899, 12, 29, 6, 0, 0).serial(), -1.25);
  EXPECT_EQ(Date::FromYmdHms(1899, 12, 28, 18, 0, 0).serial(), -2.75);

  const Date half(-0.5);  // on the zero day the sign makes no difference
  ExpectYmd(half, {1899, 12, 30}, "-0.5");
  EXPECT_EQ(half.Hour(), 12);

  // Adding days moves the calendar day and keeps the time, across the zero point.
  const Date back = Date(0.25).AddDays(-1);
  ExpectYmd(back, {1899, 12, 29}, "0.25 - 1 day");
  EXPECT_EQ(back.Hour(), 6);
  EXPECT_EQ(back.serial(), -1.25);
  EXPECT_EQ(Date(-1.25).AddDays(2).serial(), 1.25);
}

// The day is cut to the length of the target month instead of carrying as in FromYmd, where 31
// February 2024 would become 2 March. The row from 1899-12-29 starts at a negative serial and
// crosses the zero day.
TEST(DateTest, AddMonthsKeepsTheDayOrTakesTheLastOfTheMonth) {
  const struct {
    Ymd from;
    int months;
    Ymd want;
  } cases[] = {
      {{2024, 1, 31}, 1, {2024, 2, 29}},   {{2023, 1, 31}, 1, {2023, 2, 28}},
      {{2024, 2, 29}, 12, {2025, 2, 28}},  {{2024, 2, 29}, -12, {2023, 2, 28}},
      {{2024, 2, 29}, 48, {2028, 2, 29}},  {{2024, 3, 31}, -1, {2024, 2, 29}},
      {{2024, 5, 31}, 1, {2024, 6, 30}},   {{2024, 12, 15}, 1, {2025, 1, 15}},
      {{2024, 1, 15}, -1, {2023, 12, 15}}, {{2024, 1, 31}, 13, {2025, 2, 28}},
      {{1900, 1, 31}, 1, {1900, 2, 28}},   {{2000, 1, 31}, 1, {2000, 2, 29}},
      {{2024, 8, 31}, 0, {2024, 8, 31}},   {{1899, 12, 29}, 2, {1900, 2, 28}},
  };
  for (const auto& c : cases) {
    const Date got = Date::FromYmd(c.from.y, c.from.m, c.from.d).AddMonths(c.months);
    ExpectYmd(got, c.want,
              std::to_string(c.from.y) + "-" + std::to_string(c.from.m) + "-" +
                  std::to_string(c.from.d) + " + " + std::to_string(c.months));
  }
  const Date with_time = Date::FromYmdHms(2024, 1, 31, 10, 30, 0).AddMonths(1);
  ExpectYmd(with_time, {2024, 2, 29}, "time kept");
  EXPECT_EQ(with_time.Hour(), 10);
  EXPECT_EQ(with_time.Minute(), 30);
  EXPECT_RUNTIME_ERROR(Date::FromYmd(9999, 12, 1).AddMonths(1), ErrorNumber::kInvalidCall);
}

TEST(DateTest, DaysInMonthAndLeapYears) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  // A month outside 1 to 12 is refused here, unlike in FromYmd, which carries it into the year.
  EXPECT_RUNTIME_ERROR(DaysInMonth(2023, 13), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(DaysInMonth(2023, 0), ErrorNumber::kInvalidCall);
}

// Serial 0 is a Saturday, 7, and serial 1 a Sunday, 1. The two days of December 1899 at the end of
// the table have serials -6 and -7, where the built-in % gives a result that is not positive, so a
// weekday taken from it must be brought back into 1 to 7.
TEST(DateTest, WeekdayOfKnownDates) {
  const struct {
    Ymd ymd;
    int weekday;
  } cases[] = {
      {{1899, 12, 30}, 7}, {{1899, 12, 31}, 1}, {{1900, 3, 1}, 5},  {{2000, 2, 29}, 3},
      {{2024, 1, 1}, 2},   {{2024, 5, 4}, 7},   {{2024, 5, 5}, 1},  {{100, 1, 1}, 6},
      {{9999, 12, 31}, 6}, {{1899, 12, 24}, 1}, {{1899, 12, 23}, 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Date::FromYmd(c.ymd.y, c.ymd.m, c.ymd.d).Weekday(), c.weekday)
        << c.ymd.y << "-" << c.ymd.m << "-" << c.ymd.d;
}

TEST(DateTest, FormatPatterns) {
  const Date t = Date::FromYmdHms(2024, 1, 5, 9, 3, 7);  // a Friday
  // The letter m depends on what stands before it, while n is always minutes. In "y q w" the 5 is
  // the day of the year, 1 the quarter and 6 the weekday. A backslash keeps the next character as
  // it is, and quotes keep a whole run.
  const struct {
    const char* pattern;
    const char* want;
  } cases[] = {
      {"yyyy-mm-dd", "2024-01-05"},
      {"yyyymmddhhnnss", "20240105090307"},
      {"yyyy", "2024"},
      {"m", "1"},
      {"mm", "01"},
      {"d", "5"},
      {"dd", "05"},
      {"m-d", "1-5"},
      {"mm-dd", "01-05"},
      {"yy", "24"},
      {"hh:mm:ss", "09:03:07"},  // m after h is minutes
      {"h:m", "9:3"},
      {"hhddmm", "090501"},      // m after d is the month again
      {"yyyy-mm-dd hh:mm", "2024-01-05 09:03"},
      {"hh:nn", "09:03"},
      {"YYYY-MM-DD", "2024-01-05"},
      {"m月d日", "1月5日"},
      {"yyyy年mm月", "2024年01月"},
      {"mmm dddd", "Jan Friday"},
      {"mmmm ddd", "January Fri"},
      {"y q w", "5 1 6"},
      {"\\m\\d", "md"},
      {"\"day\" d", "day 5"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Format(c.pattern), c.want) << c.pattern;

  EXPECT_EQ(Date::FromYmdHms(2024, 12, 31, 23, 59, 59).Format("yyyymmddhhnnss"), "20241231235959");
  const Date evening = Date::FromYmdHms(2024, 1, 5, 21, 3, 0);
  EXPECT_EQ(evening.Format("h:nn AM/PM"), "9:03 PM");
  EXPECT_EQ(t.Format("hh:mm am/pm"), "09:03 am");
  // The marker follows the hour in the pattern yet still turns 21 into 09, so the formatter has to
  // know of it before it writes the hour. Its spelling also sets the form of the output: AM/PM
  // gives PM, am/pm gives am, and A/P a single letter.
  EXPECT_EQ(evening.Format("hh A/P"), "09 P");
  EXPECT_EQ(Date::FromYmd(2024, 1, 5).Format("h a/p"), "12 a") << "midnight is 12 on the 12-hour clock";
  EXPECT_EQ(Date::FromYmdHms(2024, 1, 5, 12, 0, 0).Format("h AM/PM"), "12 PM");
  EXPECT_EQ(Date(0).Format("yyyy-mm-dd hh:nn:ss"), "1899-12-30 00:00:00");
  EXPECT_EQ(Date(-1.25).Format("yyyy-mm-dd hh:nn"), "1899-12-29 06:00");
}

TEST(DateTest, ParseReadsDatesAndTimes) {
  // A time without a date falls on the zero day, so 12:00 is 0.5. Two-digit years follow the same
  // rule as FromYmd: 24-3-01 is 2024-03-01, serial 45352. The fractions used are halves and
  // quarters, which a double holds exactly, so EXPECT_EQ is fair.
  const struct {
    const char* text;
    double serial;
  } cases[] = {
      {"2024-01-05", 45296},
      {"2024-1-5", 45296},
      {"2024/1/5", 45296},
      {"  2024-01-05  ", 45296},
      {"2024-01-05 12:00", 45296.5},
      {"2024-01-05T12:00:00", 45296.5},
      {"2024-01-05   06:00:00", 45296.25},
      {"00:00:00", 0},
      {"12:00", 0.5},
      {"1900-03-01", 61},
      {"2000-02-29", 36585},
      {"24-3-01", 45352},
  };
  for (const auto& c : cases) EXPECT_EQ(Date::Parse(c.text).serial(), c.serial) << c.text;
}

// Random moments over the whole calendar, negative serials included, in whole seconds:
// the text that Format writes is read back by Parse as the same serial.
TEST(DateTest, FormatAndParseRoundTripOverTheWholeCalendar) {
  // A fixed seed repeats the same moments on each run, so a failure can be reproduced.
  std::mt19937_64 random(1899);
  std::uniform_int_distribution<int64_t> days(-657434, 2958465);
  std::uniform_int_distribution<int64_t> seconds(0, 86399);
  for (int i = 0; i < 20000; ++i) {
    const int64_t day = days(random);
    const int64_t second = seconds(random);
    const double fraction = second / 86400.0;
    // The fraction points away from zero: day -2 at 18:00 is -2.75. Day 0 takes the positive form,
    // because -0.5 and 0.5 mean the same moment and only one of them can come back from a text.
    const Date d(day < 0 ? day - fraction : day + fraction);
    const std::string text = d.Format("yyyy-mm-dd hh:nn:ss");
    const Date back = Date::Parse(text);
    ASSERT_EQ(back.serial(), d.serial()) << text;
    ASSERT_EQ(back.Hour() * 3600 + back.Minute() * 60 + back.Second(), second) << text;
  }
}

// Bad form and impossible values raise the same type mismatch. Parse cannot leave the checking to
// FromYmd, which would carry 2023-02-29 into 1 March.
TEST(DateTest, ParseRejectsWhatIsNoDate) {
  for (const char* text :
       {"", "   ", "2024", "2024-13-01", "2024-00-10", "2023-02-29", "1900-02-29", "2024-01-32",
        "2024-01-05 24:00", "2024-01-05 12:60", "2024-01-05x", "2024-01/05", "abc",
        "12:00:61", "2024-01-05 12", "20240-01-01", "2024-001-01"})
    EXPECT_RUNTIME_ERROR(Date::Parse(text), ErrorNumber::kTypeMismatch);
}

}  // namespace
}  // namespace kq
