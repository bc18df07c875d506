#pragma once
#include <cstdint>
#include <string>

#include "platform/basic/api.h"

namespace kq {

// A date and time as the original runtime holds it: serial days since 30 December 1899
// 00:00, the fraction being the time of day. Serial 0 is the "zero date" ("00:00:00").
class KQ_API Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(double serial) : serial_(serial) {}

  // DateSerial with the runtime's carrying of months and days out of range
  // (DateSerial(2021, 13, 1) is 1 January 2022; day 0 is the last day of the month before).
  static Date FromYmd(int year, int month, int day);
  static Date FromYmdHms(int year, int month, int day, int hour, int minute, int second);
  // Reads "YYYY-MM-DD", "YYYY-M-D", optionally followed by " HH:MM[:SS]" or "THH:MM[:SS]".
  // Throws RuntimeError 13 when the text is not such a date.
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
  Date AddDays(int days) const { return Date(serial_ + days); }
  // Days in this date's month.
  int DaysInMonth() const;

  // Format(d, pattern) for the patterns the reports use: yyyy, yy, mm/m (month, or minutes
  // right after h), dd/d, hh/h, nn/n, ss/s; other characters are copied.
  std::string Format(const std::string& pattern) const;

  auto operator<=>(const Date&) const = default;
  bool operator==(const Date&) const = default;

 private:
  double serial_ = 0;
};

KQ_API bool IsLeapYear(int year);
KQ_API int DaysInMonth(int year, int month);

}  // namespace kq
