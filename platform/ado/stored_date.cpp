/*
 * Checks a fixed-layout text by position and range before building a Date, so that FromYmdHms has
 * nothing to carry into another day or month.
 */
#include "platform/ado/stored_date.h"

namespace kq::ado {
namespace {

// The number written by `count` digits at `pos`, or -1 when one of them is not a digit.
int Digits(std::string_view s, size_t pos, size_t count) {
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<Date> ParseStoredDate(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 10 && text.size() != 19) return std::nullopt;
  // The length test above makes these fixed positions valid to read.
  if (text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  // Years below 100 must stop here, since FromYmdHms would move them into 1930-2029. The -1 from
  // Digits fails these tests too, and the month is checked before DaysInMonth, which throws
  // outside 1 to 12.
  if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (text.size() == 19) {
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    hour = Digits(text, 11, 2);
    minute = Digits(text, 14, 2);
    second = Digits(text, 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
      return std::nullopt;
  }
  return Date::FromYmdHms(year, month, day, hour, minute, second);
}

}  // namespace kq::ado
