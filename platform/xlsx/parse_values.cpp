// Attribute values read leniently: what a writer spells its own way still reads.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/basic/ascii_case.h"
#include "platform/xlsx/read_context.h"

namespace kq::xlsx {

// Turns XML attribute text into a bool, a long or a double, handing back the caller's fallback for
// a null pointer or unreadable text, so the element readers need no error path. Numbers that are
// not finite count as unreadable. ParseLong also clamps to the caller's range, which lets callers
// cast to narrower types.
bool ParseBool(const char* text, bool otherwise) {
  if (!text) return otherwise;
  std::string_view t = text;
  if (t == "1" || EqualsIgnoringAsciiCase(t, "true") || EqualsIgnoringAsciiCase(t, "on")) return true;
  if (t == "0" || EqualsIgnoringAsciiCase(t, "false") || EqualsIgnoringAsciiCase(t, "off")) return false;
  return otherwise;
}

long ParseLong(const char* text, long otherwise, long low, long high) {
  if (!text) return otherwise;
  while (*text == ' ') ++text;
  char* end = nullptr;
  errno = 0;
  // A count written as "2.0" still counts.
  const double value = std::strtod(text, &end);
  // end == text means no digits were found. Text after the number is ignored and a fraction cut:
  // "2.7" gives 2.
  if (end == text || !std::isfinite(value)) return otherwise;
  if (value < double(low)) return low;
  if (value > double(high)) return high;
  return long(value);
}

double ParseDouble(const char* text, double otherwise) {
  if (!text) return otherwise;
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '+')) t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The number must fill the trimmed text, so "3 cm" gives the fallback.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return otherwise;
  return value;
}

}  // namespace kq::xlsx
