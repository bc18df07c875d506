/*
 * Turns a month and four remembered numbers into a report's first and last day, and picker dates
 * back into those numbers.
 */
#include "dialog/date_range.h"

#include "platform/basic/text.h"

namespace kq::common {

DateRange ComputeDateRange(Date m, const RangeSettings& s) {
  Date begin = m.AddMonths(s.BeginDateFlag);
  if (s.BeginDateValue > 0) begin = begin.AddDays(s.BeginDateValue - Int16(1));
  Date end = m.AddMonths(s.EndDateFlag);
  const int last = end.AddMonths(1).AddDays(-1).Day();
  // With m = 2024-03-01, flags -1 and 0 and values 26 and 25, the range is 02-26 to 03-25. An
  // EndDateValue of 30 in February 2024 exceeds last = 29, so the end becomes 02-29.
  if (last < s.EndDateValue || s.EndDateValue <= 0 || s.BeginDateValue <= 1)
    end = end.AddDays(last - 1);
  else
    end = end.AddDays(s.EndDateValue - Int16(1));
  return {begin, end};
}

namespace {
Int16 MonthsBetween(Date from, Date to) {
  return Int16::From(int64_t{to.Year()} * 12 + to.Month() - (int64_t{from.Year()} * 12 + from.Month()));
}
}  // namespace

RangeSettings RangeSettingsFromPickers(Date m, Date begin, Date end) {
  return {MonthsBetween(m, begin), MonthsBetween(m, end), Int16(static_cast<int16_t>(begin.Day())),
          Int16(static_cast<int16_t>(end.Day()))};
}

Date MonthStart(const std::string& year_text, const std::string& month_text) {
  return Date::Parse(Trim(year_text) + "-" + Trim(month_text) + "-01");
}

}  // namespace kq::common
