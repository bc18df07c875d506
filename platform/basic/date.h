#pragma once
#include <cstdint>
#include <string>

#include "platform/basic/api.h"

namespace kq {

// A date and time as the original runtime holds it: serial days since 30 December 1899
// 00:00, the fraction being the time of day. Serial 0 is the "zero date" ("00:00:00").
// A negative serial counts days backwards and its fraction forwards: -1.25 is 29 December
// 1899, 06:00. Fields are read with the time rounded to the second; reading the fields of
// a serial outside 1 January 100 .. 31 December 9999 raises 6, "Overflow".
class KQ_API Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(double serial) : serial_(serial) {}

  // DateSerial with the runtime's carrying of months and days out of range
  // (DateSerial(2021, 13, 1) is 1 January 2022; day 0 is the last day of the month before),
  // and its reading of years 0-29 as 2000-2029 and 30-99 as 1930-1999. Hours, minutes and
  // seconds carry likewise. Raises 5 outside 1 January 100 .. 31 December 9999.
  static Date FromYmd(int year, int month, int day);
  static Date FromYmdHms(int year, int month, int day, int hour, int minute, int second);
  // Reads "YYYY-MM-DD", "YYYY-M-D" (or with "/"), optionally followed by " HH:MM[:SS]" or
  // "THH:MM[:SS]", or a time "HH:MM[:SS]" alone (on the zero date). Surrounding blanks are
  // allowed; years of one or two digits are read as FromYmd reads them. Throws
  // RuntimeError 13 when the text is not such a date or names no real day.
  static Date Parse(const std::string& text);

  constexpr double serial() const { return serial_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // 1 = Sunday ... 7 = Saturday.
  int Weekday() const;
  // The date part only (time of day 00:00).
  Date DatePart() const;
  // DateAdd("m", n, d): the same day n months on; a day past the end of the target month
  // becomes its last day (31 January + 1 month = 28 or 29 February). Time of day kept.
  Date AddMonths(int months) const;
  // DateAdd("d", n, d): the calendar day n days on, time of day kept (also across the
  // negative serials, where plain addition of serials would move the time).
  Date AddDays(int days) const;
  // Days in this date's month.
  int DaysInMonth() const;

  // Format(d, pattern): yyyy, yy, y (day of the year), q, m/mm (month, or minutes when the
  // last field before was an hour, as in "hh:mm"), mmm/mmmm (English month names), d/dd,
  // ddd/dddd (English day names), w (weekday), h/hh, n/nn, s/ss; AM/PM, am/pm, A/P or a/p
  // anywhere puts the hours on the 12-hour clock, else they run 0-23. Letter case of the
  // other fields is ignored; "\x" and "quoted text" are copied; everything else is copied.
  std::string Format(const std::string& pattern) const;

  auto operator<=>(const Date&) const = default;
  bool operator==(const Date&) const = default;

 private:
  double serial_ = 0;
};

KQ_API bool IsLeapYear(int year);
KQ_API int DaysInMonth(int year, int month);

}  // namespace kq
