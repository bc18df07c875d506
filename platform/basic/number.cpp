/*
 * Converts between text and doubles independently of the process's locale, and rounds halves to
 * even. ParseNumber checks the text by hand while copying the accepted characters into a plain C
 * number, then converts that copy; IsNumericText adds the test for a finite result. FormatNumber
 * keeps 15 digits, so its text may not read back as the same double.
 */
#include "platform/basic/number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace kq {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  size_t i = 0, end = text.size();
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;

  // Copy the accepted form into a plain C number for strtod.
  std::string plain;
  // A plus sign is dropped because from_chars rejects one at the start.
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  size_t digits = 0;
  while (i < end && IsDigit(text[i])) {
    plain += text[i++];
    ++digits;
  }
  if (i < end && text[i] == '.') {
    plain += text[i++];
    while (i < end && IsDigit(text[i])) {
      plain += text[i++];
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  // "1D3" becomes "1e3", since neither converter knows D as an exponent letter.
  if (i < end && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    plain += 'e';
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    size_t exponent_digits = 0;
    while (i < end && IsDigit(text[i])) {
      plain += text[i++];
      ++exponent_digits;
    }
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != end) return std::nullopt;
  // from_chars rounds as strtod does and needs no locale; it leaves what is out of range
  // (too large, too small) to strtod, whose infinity or smallest value is the answer.
  double value = 0;
  const auto [ptr, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc() && ptr == plain.data() + plain.size()) return value;
  return strtod_l(plain.c_str(), nullptr, CLocale());
}

bool IsNumericText(std::string_view text) {
  std::optional<double> v = ParseNumber(text);
  return v && std::isfinite(*v);
}

std::string FormatNumber(double value) {
  // Also catches minus zero, which to_chars would write as "-0".
  if (value == 0) return "0";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[64];
  // At 15 digits 0.1 + 0.2 gives "0.3"; the longest result, 22 characters, fits the buffer.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string s(buffer, result.ptr);
  size_t e = s.find('e');
  if (e != std::string::npos) s[e] = 'E';
  return s;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1;
  // For -2.5 the floor is -3, which is odd, so the result is -2.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace kq
