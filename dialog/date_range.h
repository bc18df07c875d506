#pragma once
#include "platform/basic/checked_int.h"
#include "platform/basic/date.h"

namespace kq::common {

// The remembered shape of the monthly report's date range, relative to a chosen month.
// Module-wide: all 0 when the plug-in loads, kept between dialogs.
struct RangeSettings {
  Int16 BeginDateFlag;   // months from the chosen month to the range's first day
  Int16 EndDateFlag;     // months from the chosen month to the range's last day
  Int16 BeginDateValue;  // day of month of the first day
  Int16 EndDateValue;    // day of month of the last day
  bool operator==(const RangeSettings& o) const {
    return BeginDateFlag.value() == o.BeginDateFlag.value() &&
           EndDateFlag.value() == o.EndDateFlag.value() &&
           BeginDateValue.value() == o.BeginDateValue.value() &&
           EndDateValue.value() == o.EndDateValue.value();
  }
};

// What a missing or empty key stands for.
inline constexpr RangeSettings kDefaultRangeSettings{Int16(0), Int16(0), Int16(1), Int16(30)};

struct DateRange {
  Date begin;
  Date end;
  bool operator==(const DateRange&) const = default;
};

// The range shown for month date `m` (time of day kept). With BeginDateValue <= 1 the end
// is always the last day of its month, whatever EndDateValue holds.
DateRange ComputeDateRange(Date m, const RangeSettings& s);

// The settings that reproduce the pickers' range relative to month date `m`. Raises 6
// when a month distance leaves the 16-bit range.
RangeSettings RangeSettingsFromPickers(Date m, Date begin, Date end);

// The date "YYYY-MM-01" formed from the year and month texts (blanks trimmed); raises 13
// when they do not form a date.
Date MonthStart(const std::string& year_text, const std::string& month_text);

}  // namespace kq::common
