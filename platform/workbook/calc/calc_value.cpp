/*
 * Converts calculation values between number, text and logical, and compares them by Excel's
 * rules. The conversions switch on the position of the type in Scalar: 0 blank, 1 number, 2 text,
 * 3 logical, 4 error, so reordering that variant would break them. A value that cannot be
 * converted leaves as a thrown ErrorValue, whereas the text parser returns nullopt and lets its
 * caller decide. Comparisons of numbers go through a relative tolerance, and texts are upper-cased
 * first.
 */
#include "platform/workbook/calc/calc_value.h"

#include <cmath>

#include "platform/basic/date.h"
#include "platform/basic/number.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace kq::workbook::calc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
  // The lead byte alone decides: 0xC3 gives 2, 0xE2 gives 3, and a continuation byte such as 0x80
  // gives 1, so a scan always moves forward.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Digits with an optional decimal point and exponent, and thousands separators in groups
// of three before the point.
std::optional<double> PlainNumber(std::string_view s) {
  // Collects the number without a leading plus or commas, the form handed to ParseNumber.
  std::string plain;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') plain += '-';
    ++i;
  }
  size_t digits = 0, group = 0;
  bool grouped = false;
  while (i < s.size() && (IsDigit(s[i]) || s[i] == ',')) {
    if (s[i] == ',') {
      // A comma needs one to three digits before the first one and exactly three between later
      // ones. "1,234" passes; "1234,567" stops here with a group of 4.
      if (digits == 0 || (grouped && group != 3) || (!grouped && group > 3)) return std::nullopt;
      grouped = true;
      group = 0;
    } else {
      plain += s[i];
      ++digits;
      ++group;
    }
    ++i;
  }
  // The last group has no comma after it to check it, so "12,34" is refused here.
  if (grouped && group != 3) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    plain += s[i++];
    while (i < s.size() && IsDigit(s[i])) {
      plain += s[i++];
      ++digits;
    }
  }
  // Refuses a lone sign or point; one digit on either side of the point is enough.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    size_t exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      plain += s[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return std::nullopt;
  }
  // Anything left over, such as the "x" in "12x", makes the whole text not a number.
  if (i != s.size()) return std::nullopt;
  return ParseNumber(plain);
}

}  // namespace

Scalar ToScalar(const CellRead& cell) {
  switch (cell.type) {
    case CellRead::Type::Blank: return std::monostate{};
    case CellRead::Type::Number: return cell.number;
    // The text pointer must be set whenever the type is Text; here the text is copied, so the
    // result no longer depends on the cell.
    case CellRead::Type::Text: return *cell.text;
    case CellRead::Type::Boolean: return cell.boolean;
    case CellRead::Type::Error: return cell.error;
  }
  return std::monostate{};
}

std::optional<double> NumberFromText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double scale = 1;
  // "50%" becomes 50 times 0.01, and spaces before the sign are dropped too.
  if (text.back() == '%') {
    scale = 0.01;
    text.remove_suffix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  if (auto n = PlainNumber(text)) {
    if (!std::isfinite(*n)) return std::nullopt;
    return *n * scale;
  }
  // A percent sign rules out a date, so "1/2%" ends here.
  if (scale != 1) return std::nullopt;
  // A date or a time, as typed into a cell.
  bool dateLike = false;
  // Texts without a date or time separator never reach the date parser, which would have to fail
  // by exception.
  for (char c : text) dateLike = dateLike || c == '-' || c == '/' || c == ':';
  if (!dateLike) return std::nullopt;
  try {
    return Date::Parse(std::string(text)).serial();
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

// Negative zero equals 0 and is replaced by plain 0.0, so no minus sign can show.
std::string GeneralText(double value) { return FormatNumber(value == 0 ? 0.0 : value); }

double ToNumber(const Scalar& value) {
  switch (value.index()) {
    case 0: return 0;
    case 1: return std::get<double>(value);
    case 2: {
      if (auto n = NumberFromText(std::get<std::string>(value))) return *n;
      throw ErrorValue{CellError::Value};
    }
    case 3: return std::get<bool>(value) ? 1 : 0;
    default: throw ErrorValue{std::get<CellError>(value)};
  }
}

std::string ToText(const Scalar& value) {
  switch (value.index()) {
    case 0: return {};
    case 1: return GeneralText(std::get<double>(value));
    case 2: return std::get<std::string>(value);
    case 3: return std::get<bool>(value) ? "TRUE" : "FALSE";
    default: throw ErrorValue{std::get<CellError>(value)};
  }
}

bool ToLogical(const Scalar& value) {
  switch (value.index()) {
    case 0: return false;
    case 1: return std::get<double>(value) != 0;
    case 2: {
      const std::string& s = std::get<std::string>(value);
      if (CompareText(s, "TRUE") == 0) return true;
      if (CompareText(s, "FALSE") == 0) return false;
      // Numeric texts are refused as well: "1" is a #VALUE! here although ToNumber would accept
      // it.
      throw ErrorValue{CellError::Value};
    }
    case 3: return std::get<bool>(value);
    default: throw ErrorValue{std::get<CellError>(value)};
  }
}

int CompareText(std::string_view a, std::string_view b) {
  // Pure ASCII pairs are compared byte by byte without building upper-cased copies. One non-ASCII
  // character on either side sends both through UCase.
  if (IsAscii(a) && IsAscii(b)) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      char x = UpperAscii(a[i]), y = UpperAscii(b[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    // With an equal beginning the shorter text comes first: "AB" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  int c = UCase(a).compare(UCase(b));
  return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

bool ApproxEqual(double a, double b) {
  if (a == b) return true;
  // The tolerance is relative, so nothing but 0 itself equals 0, however small the other number.
  if (a == 0 || b == 0) return false;
  // For 0.1 + 0.2 against 0.3 the difference is about 5.6e-17 and the tolerance about 1.1e-15, so
  // they count as equal.
  return std::fabs(a - b) < std::fabs(a) * 3.552713678800501e-15;  // 2^-48
}

double ApproxAdd(double a, double b) {
  // Applies to opposite signs only: 0.1 + 0.2 added to -0.3 gives 0 instead of a tiny remainder.
  if (((a < 0 && b > 0) || (a > 0 && b < 0)) && ApproxEqual(a, -b)) return 0;
  return a + b;
}

int Compare(const Scalar& a, const Scalar& b) {
  // Rank of the type: numbers, texts, logicals; a blank takes the other side's type.
  auto rank = [](const Scalar& v) { return v.index() == 1 ? 0 : v.index() == 2 ? 1 : 2; };
  if (a.index() == 0 && b.index() == 0) return 0;
  if (a.index() == 0 || b.index() == 0) {
    const Scalar& other = a.index() == 0 ? b : a;
    // The switch below works out blank against the other side, and the sign turns it round when
    // the blank is on the right. Compare(5, blank) finds -1 for blank against 5 and returns 1.
    int sign = a.index() == 0 ? 1 : -1;  // compare(blank, other) or the reverse
    int c = 0;
    switch (other.index()) {
      case 1: c = ApproxEqual(0, std::get<double>(other)) ? 0 : (0 < std::get<double>(other) ? -1 : 1); break;
      case 2: c = std::get<std::string>(other).empty() ? 0 : -1; break;
      case 3: c = std::get<bool>(other) ? -1 : 0; break;
      default: break;
    }
    return sign * c;
  }
  int ra = rank(a), rb = rank(b);
  // Different types are decided by rank alone: the number 10 is below the text "9".
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (a.index()) {
    case 1: {
      double x = std::get<double>(a), y = std::get<double>(b);
      return ApproxEqual(x, y) ? 0 : (x < y ? -1 : 1);
    }
    case 2: return CompareText(std::get<std::string>(a), std::get<std::string>(b));
    default: {
      bool x = std::get<bool>(a), y = std::get<bool>(b);
      return x == y ? 0 : (x ? 1 : -1);
    }
  }
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  std::string p = IsAscii(pattern) ? std::string(pattern) : UCase(pattern);
  std::string t = IsAscii(text) ? std::string(text) : UCase(text);
  for (char& c : p) c = UpperAscii(c);
  for (char& c : t) c = UpperAscii(c);
  // Greedy with one point to come back to after the last "*".
  size_t pi = 0, ti = 0, starP = std::string::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      // Remembers the pattern position after the star and the text position where its match would
      // end if it took nothing.
      starP = ++pi;
      starT = ti;
      continue;
    }
    if (pi < p.size()) {
      if (p[pi] == '?') {
        ++pi;
        // One "?" takes a whole UTF-8 character, not one of its bytes.
        ti += SequenceLength(static_cast<unsigned char>(t[ti]));
        continue;
      }
      // In "~*" this moves on to the star, which is then compared literally; a "~" before any
      // other character stands for itself.
      size_t at = pi;
      if (p[at] == '~' && at + 1 < p.size() && (p[at + 1] == '*' || p[at + 1] == '?' || p[at + 1] == '~'))
        ++at;
      if (p[at] == t[ti]) {
        pi = at + 1;
        ++ti;
        continue;
      }
    }
    // On a mismatch the last star takes one more character and matching resumes behind it. For
    // "a*c" on "abcbc" the first "c" fits but text remains, so the star grows until the final "c"
    // ends both. Without a star there is nothing to retry.
    if (starP == std::string::npos) return false;
    pi = starP;
    starT += SequenceLength(static_cast<unsigned char>(t[starT]));
    ti = starT;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Trailing stars can match nothing; any other pattern left over means the text was too short.
  return pi == p.size();
}

}  // namespace kq::workbook::calc
