/*
 * Converts between calendar fields, text and a date serial, a double whose whole part counts days
 * from 30 December 1899 and whose fraction is the time of day. Building a date runs from
 * FromYmdHms or Parse through SerialDayOf to a whole day, which Compose joins with the seconds;
 * reading one runs back through SplitSerial and CivilOfSerialDay. Calendar arithmetic in between
 * works on whole days and seconds rather than on the double, because the fraction of a negative
 * serial points the other way.
 */
#include "platform/basic/date.h"

#include <cmath>
#include <cstdint>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Serial of 1 January 1970, the origin of DaysFromCivil.
constexpr int64_t kUnixEpochSerial = 25569;
// The runtime's calendar runs from 1 January 100 to 31 December 9999.
constexpr int64_t kFirstSerialDay = -657434;
constexpr int64_t kLastSerialDay = 2958465;

// C++ division truncates toward zero, which would put values before the origin in the wrong
// period. FloorDiv(-1, 12) is 0 - 1 = -1 and FloorMod(-1, 12) is 11, so for a positive b the
// remainder stays in 0..b-1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Proleptic Gregorian day counts (H. Hinnant's algorithms), days since 1970-01-01.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March here, so a leap day comes last and shifts no later month; January
  // and February belong to the year before.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days. 1 January 1970 gives y 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int year, month, day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. On the last day of an era, doe
  // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a
  // year too many.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March as 0, so 10 and 11 are January and February, which the return line
  // moves into the next civil year.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return Civil{static_cast<int>(era * 400 + yoe + (m <= 2)), static_cast<int>(m),
               static_cast<int>(d)};
}

// A serial split into the calendar day it names and the seconds into that day. A negative
// serial counts its days backwards but its time of day forwards: -1.25 is 29 December 1899,
// 06:00, as in the runtime. Times are rounded to the second.
struct Split {
  int64_t day;      // serial of the calendar day
  int64_t seconds;  // 0 .. 86399
};

Split SplitSerial(double serial) {
  // Only the calendar's days can be taken apart; anything else (NaN included) is no date.
  if (!(serial > kFirstSerialDay - 1 && serial < kLastSerialDay + 1))
    throw RuntimeError(ErrorNumber::kOverflow);
  const double whole = std::trunc(serial);
  int64_t day = static_cast<int64_t>(whole);
  int64_t seconds = std::llround(std::fabs(serial - whole) * kSecondsPerDay);
  // A time within half a second of midnight rounds to 86400 and becomes 00:00 of the next day.
  // Adding a day is right for negative serials too, since their time also runs forwards.
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++day;
  }
  return Split{day, seconds};
}

// The inverse of SplitSerial, for seconds in 0..86399: day -1 with 21600 seconds gives -1.25, day
// 1 with the same seconds gives 1.25.
double Compose(int64_t day, int64_t seconds) {
  const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

void CheckRange(int64_t day) {
  if (day < kFirstSerialDay || day > kLastSerialDay)
    throw RuntimeError(ErrorNumber::kInvalidCall, "Date out of range (years 100 to 9999)");
}

// The runtime reads years 0-29 as 2000-2029 and 30-99 as 1930-1999.
int64_t WindowYear(int64_t year) {
  if (year >= 0 && year < 30) return year + 2000;
  if (year >= 30 && year < 100) return year + 1900;
  return year;
}

// Months and days outside their usual range roll over: month 13 of 2023 is January 2024, month 0
// is December 2022, and 31 February 2023 is 3 March. Callers that must not roll over check the
// fields first.
int64_t SerialDayOf(int64_t year, int64_t month, int64_t day) {
  const int64_t months = year * 12 + (month - 1);
  const int64_t y = FloorDiv(months, 12);
  const int64_t m = FloorMod(months, 12) + 1;
  return DaysFromCivil(y, m, 1) + kUnixEpochSerial + (day - 1);
}

Civil CivilOfSerialDay(int64_t day) { return CivilFromDays(day - kUnixEpochSerial); }

const char* const kMonthNames[] = {"January", "February", "March",     "April",
                                   "May",     "June",     "July",      "August",
                                   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Pads with zeros on the left up to `width`; a longer number is written whole, not cut.
void AppendNumber(std::string& out, int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    out.append(static_cast<size_t>(width) - digits.size(), '0');
  out += digits;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads 1 to max_digits decimal digits at text[pos]; -1 when there is none.
int64_t ReadNumber(const std::string& text, size_t& pos, size_t max_digits) {
  size_t start = pos;
  int64_t value = 0;
  while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9')
    value = value * 10 + (text[pos++] - '0');
  // No sign is accepted, so -1 cannot be mistaken for a value read. `pos` may have moved even on
  // failure.
  if (pos == start) return -1;
  if (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') return -1;  // too many digits
  return value;
}

// Reads "H:MM[:SS]" at pos into seconds; false when the text is not such a time.
bool ReadTime(const std::string& text, size_t& pos, int64_t& seconds) {
  int64_t h = ReadNumber(text, pos, 2);
  if (h < 0 || pos >= text.size() || text[pos] != ':') return false;
  ++pos;
  int64_t m = ReadNumber(text, pos, 2);
  if (m < 0) return false;
  int64_t s = 0;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    s = ReadNumber(text, pos, 2);
    if (s < 0) return false;
  }
  if (h > 23 || m > 59 || s > 59) return false;
  // Set only on success, so Parse still has 0 seconds when it goes on to try a date.
  seconds = h * 3600 + m * 60 + s;
  return true;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Checked before the month is used as an index into the table.
  if (month < 1 || month > 12)
    throw RuntimeError(ErrorNumber::kInvalidCall, "Month " + std::to_string(month) + " out of range");
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

Date Date::FromYmd(int year, int month, int day) { return FromYmdHms(year, month, day, 0, 0, 0); }

Date Date::FromYmdHms(int year, int month, int day, int hour, int minute, int second) {
  const int64_t seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  // Time beyond a day carries into the date, in either direction: 1 March 2024 with second -1 has
  // FloorDiv -1 and FloorMod 86399, so it becomes 29 February 2024, 23:59:59. The range is checked
  // after this carry.
  const int64_t serial_day =
      SerialDayOf(WindowYear(year), month, day) + FloorDiv(seconds, kSecondsPerDay);
  CheckRange(serial_day);
  return Date(Compose(serial_day, FloorMod(seconds, kSecondsPerDay)));
}

Date Date::Parse(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string t = text.substr(begin, end - begin);

  size_t pos = 0;
  int64_t seconds = 0;
  int64_t serial_day = 0;
  bool ok = false;
  if (ReadTime(t, pos, seconds)) {
    ok = pos == t.size();  // a time alone is a time on the zero date
  } else {
    // The failed attempt at a time may have consumed digits, so the date is read from the start
    // again.
    pos = 0;
    int64_t y = ReadNumber(t, pos, 4);
    char sep = pos < t.size() ? t[pos] : '\0';
    int64_t m = -1, d = -1;
    if (y >= 0 && (sep == '-' || sep == '/')) {
      ++pos;
      m = ReadNumber(t, pos, 2);
      // Both separators must be the same; "2024-01/05" leaves d at -1 and is refused.
      if (m >= 0 && pos < t.size() && t[pos] == sep) {
        ++pos;
        d = ReadNumber(t, pos, 2);
      }
    }
    // The month is tested before DaysInMonth is called, which would raise kInvalidCall instead of
    // the type mismatch due for bad text. Unlike FromYmdHms, nothing rolls over: "2023-02-30" is
    // refused.
    if (d >= 0 && m >= 1 && m <= 12) {
      const int64_t year = WindowYear(y);
      if (year >= 100 && d >= 1 && d <= kq::DaysInMonth(static_cast<int>(year), static_cast<int>(m))) {
        serial_day = SerialDayOf(year, m, d);
        if (pos == t.size()) {
          ok = true;
        } else if (t[pos] == 'T' || IsBlank(t[pos])) {
          if (t[pos] == 'T') ++pos;
          else while (pos < t.size() && IsBlank(t[pos])) ++pos;
          // Trailing blanks were trimmed, so a separator here must be followed by a complete time
          // that ends the text.
          ok = ReadTime(t, pos, seconds) && pos == t.size();
        }
      }
    }
  }
  if (!ok) throw RuntimeError(ErrorNumber::kTypeMismatch);
  return Date(Compose(serial_day, seconds));
}

// These accessors share SplitSerial's rounding, so a time that rounds up to midnight moves the
// day, month and year along with the hour.
int Date::Year() const { return CivilOfSerialDay(SplitSerial(serial_).day).year; }
int Date::Month() const { return CivilOfSerialDay(SplitSerial(serial_).day).month; }
int Date::Day() const { return CivilOfSerialDay(SplitSerial(serial_).day).day; }
int Date::Hour() const { return static_cast<int>(SplitSerial(serial_).seconds / 3600); }
int Date::Minute() const { return static_cast<int>(SplitSerial(serial_).seconds / 60 % 60); }
int Date::Second() const { return static_cast<int>(SplitSerial(serial_).seconds % 60); }

// FloorMod keeps days before the origin in range: day 0, a Saturday, gives FloorMod(-1, 7) + 1 =
// 7.
int Date::Weekday() const {
  // Serial day 1, 31 December 1899, was a Sunday.
  return static_cast<int>(FloorMod(SplitSerial(serial_).day - 1, 7)) + 1;
}

Date Date::DatePart() const { return Date(static_cast<double>(SplitSerial(serial_).day)); }

Date Date::AddMonths(int months) const {
  const Split s = SplitSerial(serial_);
  const Civil c = CivilOfSerialDay(s.day);
  const int64_t total = int64_t{c.year} * 12 + (c.month - 1) + months;
  const int64_t year = FloorDiv(total, 12);
  const int64_t month = FloorMod(total, 12) + 1;
  if (year < 100 || year > 9999)
    throw RuntimeError(ErrorNumber::kInvalidCall, "Date out of range (years 100 to 9999)");
  // The day is held to the month's last one, as SerialDayOf would otherwise roll over: 31 January
  // 2024 plus one month is 29 February, not 2 March.
  const int last = kq::DaysInMonth(static_cast<int>(year), static_cast<int>(month));
  const int64_t day = SerialDayOf(year, month, c.day < last ? c.day : last);
  return Date(Compose(day, s.seconds));
}

Date Date::AddDays(int days) const {
  const Split s = SplitSerial(serial_);
  // Adding to the serial itself would go wrong across day 0: -1.25 + 2 is 0.75, 18:00, whereas the
  // split day gives 1.25 and keeps 06:00.
  const int64_t day = s.day + days;
  CheckRange(day);
  return Date(Compose(day, s.seconds));
}

int Date::DaysInMonth() const {
  const Civil c = CivilOfSerialDay(SplitSerial(serial_).day);
  // Qualified because the member of the same name hides the free function.
  return kq::DaysInMonth(c.year, c.month);
}

// Walks the pattern once, writing a field or a literal per pass and advancing by the characters it
// used. Letters beyond a field's longest form start a new field, so "yyyyy" is the four-digit year
// followed by the day of the year.
std::string Date::Format(const std::string& pattern) const {
  const Split s = SplitSerial(serial_);
  const Civil c = CivilOfSerialDay(s.day);
  const int hour = static_cast<int>(s.seconds / 3600);
  const int minute = static_cast<int>(s.seconds / 60 % 60);
  const int second = static_cast<int>(s.seconds % 60);

  // An AM/PM field anywhere switches the hours to the 12-hour clock.
  const auto marker_at = [&](size_t at) -> size_t {
    if (AsciiLower(pattern[at]) != 'a') return 0;  // as every marker begins
    for (const char* m : {"AM/PM", "am/pm", "A/P", "a/p"}) {
      const size_t n = std::char_traits<char>::length(m);
      if (pattern.compare(at, n, m) == 0) return n;
    }
    return 0;
  };
  bool twelve_hours = false;
  for (size_t k = 0; k < pattern.size() && !twelve_hours; ++k) twelve_hours = marker_at(k) != 0;
  // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
  const int shown_hour = twelve_hours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;

  std::string out;
  bool after_hour = false;  // the last field written was an hour: m means minutes
  size_t i = 0;
  while (i < pattern.size()) {
    if (const size_t n = marker_at(i)) {
      const bool pm = hour >= 12;
      // The half is copied out of the marker itself, so its case follows the pattern: offset 3 of
      // "am/pm" is "pm".
      if (n == 5) out.append(pattern, i + (pm ? 3 : 0), 2);
      else out += pattern[i + (pm ? 2 : 0)];
      i += n;
      continue;
    }
    const char ch = pattern[i];
    const char lower = AsciiLower(ch);
    size_t run = 1;
    auto same = [&](size_t k) { return AsciiLower(pattern[k]) == lower; };
    while (i + run < pattern.size() && same(i + run)) ++run;

    switch (lower) {
      case 'y':
        if (run >= 4) {
          AppendNumber(out, c.year, 4);
          run = 4;
        } else if (run >= 2) {
          AppendNumber(out, c.year % 100, 2);
          run = 2;
        } else {
          // A lone y is the day of the year, 1 for 1 January; 1 March 2024 gives 61.
          const int64_t jan1 = SerialDayOf(c.year, 1, 1);
          AppendNumber(out, s.day - jan1 + 1, 1);
        }
        after_hour = false;
        break;
      case 'q':
        run = 1;
        AppendNumber(out, (c.month - 1) / 3 + 1, 1);
        after_hour = false;
        break;
      case 'm':
        // Separators, quoted text and AM/PM markers leave after_hour set, so in "hh:mm" the mm is
        // minutes, while in "mm:ss" it is the month.
        if (after_hour && run <= 2) {
          AppendNumber(out, minute, static_cast<int>(run));
        } else if (run >= 4) {
          out += kMonthNames[c.month - 1];
          run = 4;
        } else if (run == 3) {
          out.append(kMonthNames[c.month - 1], 3);
        } else {
          AppendNumber(out, c.month, static_cast<int>(run));
        }
        after_hour = false;
        break;
      case 'd': {
        // Counts from 0 for Sunday, to match kDayNames.
        const int weekday = static_cast<int>(FloorMod(s.day - 1, 7));
        if (run >= 4) {
          out += kDayNames[weekday];
          run = 4;
        } else if (run == 3) {
          out.append(kDayNames[weekday], 3);
        } else {
          AppendNumber(out, c.day, static_cast<int>(run));
        }
        after_hour = false;
        break;
      }
      case 'w':
        run = 1;
        AppendNumber(out, FloorMod(s.day - 1, 7) + 1, 1);
        after_hour = false;
        break;
      case 'h':
        run = run >= 2 ? 2 : 1;
        AppendNumber(out, shown_hour, static_cast<int>(run));
        after_hour = true;
        break;
      case 'n':
        run = run >= 2 ? 2 : 1;
        AppendNumber(out, minute, static_cast<int>(run));
        after_hour = false;
        break;
      case 's':
        run = run >= 2 ? 2 : 1;
        AppendNumber(out, second, static_cast<int>(run));
        after_hour = false;
        break;
      case '\\':
        run = 1;
        // The character after a backslash is written as it stands; a backslash that ends the
        // pattern writes nothing.
        if (i + 1 < pattern.size()) {
          out += pattern[i + 1];
          run = 2;
        }
        break;
      case '"': {
        size_t close = pattern.find('"', i + 1);
        // Without a closing quote the rest of the pattern is literal, and the step is then cut so
        // that i stops at the pattern's end.
        if (close == std::string::npos) close = pattern.size();
        out.append(pattern, i + 1, close - i - 1);
        run = close + 1 - i;
        if (i + run > pattern.size()) run = pattern.size() - i;
        break;
      }
      default:
        run = 1;
        out += ch;  // separators and other text, byte by byte (UTF-8 passes through whole)
        break;
    }
    i += run;
  }
  return out;
}

}  // namespace kq
