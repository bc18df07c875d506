/*
 * Rounds numbers in decimal and writes numbers, dates and texts by Excel format codes.
 * FormatNumberWithCode splits the code into sections, picks one by the value's sign, and passes it
 * to FormatDate or FormatNumeric, both of which work on the absolute value. A minus is added only
 * when the section was not one meant for negatives. An empty optional means the code or value
 * cannot be shown here, while FormatTextWithCode falls back to the text unchanged.
 */
#include "platform/workbook/calc/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/basic/date.h"
#include "platform/basic/runtime_error.h"
#include "platform/workbook/calc/calc_value.h"
#include "platform/workbook/number_format.h"

namespace kq::workbook::calc {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsPlaceholder(char c) { return c == '0' || c == '#' || c == '?'; }

// The code split at ";" outside quotes, escapes and brackets.
std::vector<std::string_view> Sections(std::string_view code) {
  // There is at least one section, even for an empty code, so callers may read the first without a
  // check. The parts are views into code and must not outlive it.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') {
      while (++i < code.size() && code[i] != '"') {
      }
    } else if (c == '\\' || c == '_' || c == '*') {
      // The next character belongs to this mark, so an escaped ";" does not split the code.
      ++i;
    } else if (c == '[') {
      while (i < code.size() && code[i] != ']') ++i;
    } else if (c == ';') {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(code.substr(start));
  return out;
}

// One piece of a section: literal text or a code.
struct Piece {
  // A Code piece holds one character, except where FormatNumeric joins the letters of General into
  // one.
  enum Kind { Literal, Code, Bracket } kind;
  std::string text;  // the literal, the code letters, or what the brackets hold
};

// Splits a section into literal texts, runs of one code letter and bracketed parts.
// Returns false for a condition such as [>100].
bool Pieces(std::string_view s, std::vector<Piece>& out) {
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      std::string lit;
      while (++i < s.size() && s[i] != '"') lit += s[i];
      out.push_back({Piece::Literal, lit});
    } else if (c == '\\') {
      if (i + 1 < s.size()) out.push_back({Piece::Literal, std::string(1, s[++i])});
    } else if (c == '_') {
      ++i;
      // In a cell this leaves a gap as wide as the next character; in text it is one space.
      out.push_back({Piece::Literal, " "});
    } else if (c == '*') {
      ++i;  // fills the column in a cell; nothing in a text
    } else if (c == '[') {
      size_t end = s.find(']', i);
      if (end == std::string_view::npos) return false;
      std::string inner(s.substr(i + 1, end - i - 1));
      i = end;
      if (!inner.empty() && (inner[0] == '<' || inner[0] == '>' || inner[0] == '=')) return false;
      if (!inner.empty() && inner[0] == '$') {  // [$symbol-locale]
        size_t dash = inner.find('-');
        // [$USD-409] gives USD, and [$-409] gives an empty literal.
        out.push_back({Piece::Literal, inner.substr(1, dash == std::string::npos ? std::string::npos : dash - 1)});
        continue;
      }
      char k = inner.empty() ? 0 : Lower(inner[0]);
      if (k == 'h' || k == 'm' || k == 's') out.push_back({Piece::Bracket, inner});
      // Colours are for cells, not texts.
    } else {
      out.push_back({Piece::Code, std::string(1, c)});
    }
  }
  return true;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Indexed with the weekday minus 1, so day 1 has to be Sunday.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Padded(long long n, int width) {
  std::string s = std::to_string(n);
  while (int(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Works in three steps: cut the section into tokens, decide which "m" are minutes, then split the
// value into date and time parts and write the tokens in order.
std::optional<std::string> FormatDate(double value, std::string_view section) {
  if (value < 0 || !std::isfinite(value) || value > 2958465.999999) return std::nullopt;
  // Runs of the same letter (case-blind) are one code.
  struct Token {
    // Two more letters occur: '.' for fractions of a second, and 'n' for an 'm' found to mean
    // minutes.
    char letter;  // y m d h s a (AM/PM, A/P) or 0 for a literal, '[' elapsed
    // The run length, which sets width or style. For 'a' it is the marker's length (5 or 3), for
    // '[' the number of letters in the brackets.
    int count;
    std::string text;
  };
  std::vector<Token> tokens;
  bool twelveHour = false;
  int fractionDigits = 0;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    char l = Lower(c);
    if (c == '"') {
      std::string lit;
      while (++i < section.size() && section[i] != '"') lit += section[i];
      tokens.push_back({0, 0, lit});
    } else if (c == '\\') {
      if (i + 1 < section.size()) tokens.push_back({0, 0, std::string(1, section[++i])});
    } else if (c == '_') {
      ++i;
      tokens.push_back({0, 0, " "});
    } else if (c == '*') {
      ++i;
    } else if (c == '[') {
      size_t end = section.find(']', i);
      if (end == std::string_view::npos) return std::nullopt;
      std::string inner(section.substr(i + 1, end - i - 1));
      i = end;
      char k = inner.empty() ? 0 : Lower(inner[0]);
      if (k == 'h' || k == 'm' || k == 's') tokens.push_back({'[', int(inner.size()), std::string(1, k)});
      else if (!inner.empty() && (inner[0] == '<' || inner[0] == '>' || inner[0] == '=')) return std::nullopt;
    } else if (section.substr(i, 5) == "AM/PM" || section.substr(i, 5) == "am/pm") {
      tokens.push_back({'a', 5, std::string(section.substr(i, 5))});
      // Applies to every hour code in the section, also those before the marker.
      twelveHour = true;
      i += 4;
    } else if (section.substr(i, 3) == "A/P" || section.substr(i, 3) == "a/p") {
      tokens.push_back({'a', 3, std::string(section.substr(i, 3))});
      twelveHour = true;
      i += 2;
    } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's' || l == 'e') {
      size_t j = i;
      while (j < section.size() && Lower(section[j]) == l) ++j;
      tokens.push_back({l == 'e' ? 'y' : l, int(j - i), {}});
      // Any run of "e" is shown as a four-digit year.
      if (l == 'e') tokens.back().count = 4;
      i = j - 1;
    } else if (c == '.' && !tokens.empty() && tokens.back().letter == 's' && i + 1 < section.size() &&
               section[i + 1] == '0') {
      size_t j = i + 1;
      while (j < section.size() && section[j] == '0') ++j;
      // Also sets how finely the whole value is rounded below: ss.00 rounds to hundredths of a
      // second.
      fractionDigits = int(j - i - 1);
      tokens.push_back({'.', fractionDigits, {}});
      i = j - 1;
    } else if (l == 'g' || l == 'b') {
      return std::nullopt;  // eras and other calendars
    } else {
      tokens.push_back({0, 0, std::string(1, c)});
    }
  }
  // "m" after an hour or before a second is minutes.
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Three or more letters are a month name whatever stands beside them. For one or two, the
    // nearest code on each side decides, literals skipped: h:mm and mm:ss are minutes, d/mm is a
    // month.
    if (tokens[i].letter != 'm' || tokens[i].count > 2) continue;
    bool minutes = false;
    for (size_t j = i; j-- > 0;) {
      if (tokens[j].letter == 0 || tokens[j].letter == '.') continue;
      minutes = tokens[j].letter == 'h' || (tokens[j].letter == '[' && tokens[j].text == "h");
      break;
    }
    for (size_t j = i + 1; !minutes && j < tokens.size(); ++j) {
      if (tokens[j].letter == 0 || tokens[j].letter == '.') continue;
      minutes = tokens[j].letter == 's' || (tokens[j].letter == '[' && tokens[j].text == "s");
      break;
    }
    if (minutes) tokens[i].letter = 'n';
  }
  double scale = std::pow(10.0, fractionDigits);
  // Rounding comes before the split so that a carry reaches every part. 0.999999 is 86399.9
  // seconds; shown in whole seconds it becomes 86400, which is 0:00:00 of the next day and not
  // 23:59:60.
  double ticks = std::round(value * 86400.0 * scale);
  double totalSeconds = std::floor(ticks / scale);
  // With two fraction digits, 1.5 seconds is 150 ticks: 1 whole second and a fraction of 50.
  long long fraction = static_cast<long long>(ticks - totalSeconds * scale);
  long long days = static_cast<long long>(std::floor(totalSeconds / 86400));
  long long daySeconds = static_cast<long long>(totalSeconds) - days * 86400;
  int year = 0, month = 0, day = 0, weekday = 1;
  try {
    Date d(static_cast<double>(days));
    year = d.Year();
    month = d.Month();
    day = d.Day();
    weekday = d.Weekday();
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
  long long hour = daySeconds / 3600, minute = daySeconds / 60 % 60, second = daySeconds % 60;
  std::string out;
  for (const Token& t : tokens) {
    switch (t.letter) {
      case 0: out += t.text; break;
      case 'y': out += t.count <= 2 ? Padded(year % 100, 2) : Padded(year, 4); break;
      case 'm':
        // March by number of letters: 3, 03, Mar, March, and from five on just M.
        if (t.count == 1) out += std::to_string(month);
        else if (t.count == 2) out += Padded(month, 2);
        else if (t.count == 3) out += std::string(kMonths[month - 1]).substr(0, 3);
        else if (t.count == 4) out += kMonths[month - 1];
        else out += kMonths[month - 1][0];
        break;
      case 'd':
        if (t.count == 1) out += std::to_string(day);
        else if (t.count == 2) out += Padded(day, 2);
        else if (t.count == 3) out += std::string(kDays[weekday - 1]).substr(0, 3);
        else out += kDays[weekday - 1];
        break;
      case 'h': {
        long long h = hour;
        // Hours 0 and 12 both show as 12, and 13 as 1.
        if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        out += Padded(h, std::min(t.count, 2));
        break;
      }
      case 'n': out += Padded(minute, std::min(t.count, 2)); break;
      case 's': out += Padded(second, std::min(t.count, 2)); break;
      case '.': out += "." + Padded(fraction, t.count); break;
      case '[': {
        // Elapsed time counts the days too: 1.5 under [h]:mm is 36:00.
        long long total = static_cast<long long>(totalSeconds);
        long long n = t.text == "h" ? total / 3600 : t.text == "m" ? total / 60 : total;
        out += Padded(n, t.count);
        break;
      }
      case 'a': {
        bool pm = hour >= 12;
        // The marker's own case is kept: am/pm writes small letters.
        if (t.count == 5) out += t.text[0] == 'a' ? (pm ? "pm" : "am") : (pm ? "PM" : "AM");
        else out += pm ? (t.text[0] == 'a' ? "p" : "P") : (t.text[0] == 'a' ? "a" : "A");
        break;
      }
      default: break;
    }
  }
  return out;
}

// Walks the pieces twice. The first walk counts places and finds scaling, then the value is
// scaled, rounded and turned into digit strings, and the second walk puts those digits between the
// literals.
std::optional<std::string> FormatNumeric(double value, std::string_view section, bool withMinus) {
  std::vector<Piece> pieces;
  if (!Pieces(section, pieces)) return std::nullopt;
  // What the digit codes ask for.
  int intZeros = 0, intPlaces = 0, fracPlaces = 0, percent = 0, scaleCommas = 0, expPlaces = 0;
  bool point = false, grouping = false, exponent = false, general = false;
  // The placeholder of each fraction place, needed later to treat trailing zeros.
  std::string fracCodes;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].kind != Piece::Code) continue;
    char c = pieces[i].text[0];
    if (c == 'G' || c == 'g') {
      // "General" inside a section.
      std::string word;
      for (size_t j = i; j < pieces.size() && j < i + 7 && pieces[j].kind == Piece::Code; ++j)
        word += Lower(pieces[j].text[0]);
      if (word != "general") return std::nullopt;
      general = true;
      // A match on all seven letters proves these seven pieces exist. They are blanked and the
      // first is made a single Code piece, so the second walk meets General once.
      for (size_t j = i; j < i + 7; ++j) pieces[j].kind = Piece::Bracket;  // consumed
      pieces[i].text = "general";
      pieces[i].kind = Piece::Code;
      continue;
    }
    if (IsPlaceholder(c)) {
      if (exponent) ++expPlaces;
      else if (point) {
        ++fracPlaces;
        fracCodes += c;
      } else {
        ++intPlaces;
        if (c == '0') ++intZeros;
        // Commas just before this place group thousands.
        if (scaleCommas > 0) {
          // A comma followed by another place was a thousands separator, not a scale, so the count
          // starts again. In "#,##0," the first comma groups and the last divides by 1000: 1234567
          // shows as 1,235.
          grouping = true;
          scaleCommas = 0;
        }
      }
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if (c == ',' && !point && !exponent) {
      if (intPlaces > 0) ++scaleCommas;
    } else if (c == '%') {
      // Each sign multiplies by 100 and is itself written out in the second walk: 0.125 under 0.0%
      // is 12.5%.
      ++percent;
    } else if ((c == 'E' || c == 'e') && i + 1 < pieces.size() && pieces[i + 1].kind == Piece::Code &&
               (pieces[i + 1].text == "+" || pieces[i + 1].text == "-")) {
      exponent = true;
    } else if (c == '/') {
      return std::nullopt;  // fractions
    }
  }
  double v = std::fabs(value);
  for (int i = 0; i < percent; ++i) v *= 100;
  for (int i = 0; i < scaleCommas; ++i) v /= 1000;
  int exp10 = 0;
  // Zero is kept out because it has no logarithm; its exponent stays 0.
  if (exponent && v != 0) {
    int lead = std::max(intPlaces, 1);
    // The mantissa gets as many integer digits as the code has places: 12345 is 1.23E+04 under
    // 0.00E+00 but 123.5E+2 under ##0.0E+0.
    exp10 = static_cast<int>(std::floor(std::log10(v))) - (lead - 1);
    double mantissa = RoundToDigits(v / std::pow(10.0, exp10), fracPlaces, Rounding::HalfAway);
    // Rounding can add a digit: 9.999 to two places is 10.00, so the exponent goes up by one and
    // the result is 1.00E+01.
    if (mantissa >= std::pow(10.0, lead)) {
      ++exp10;
      mantissa = RoundToDigits(v / std::pow(10.0, exp10), fracPlaces, Rounding::HalfAway);
    }
    v = mantissa;
  }
  // Rounding here leaves printf nothing to decide; its own way with exact halves would turn 2.5
  // into 2, where Excel shows 3.
  double rounded = RoundToDigits(v, fracPlaces, Rounding::HalfAway);
  // The largest double has 309 digits before the point, and %f writes them all.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", fracPlaces, rounded);
  std::string digits(buf);
  std::string intDigits = digits.substr(0, digits.find('.'));
  std::string fracDigits = point && fracPlaces ? digits.substr(digits.find('.') + 1) : "";
  // Without a "0" before the point a lone zero is not shown: 0.5 under #.00 is .50.
  if (intDigits == "0" && intZeros == 0) intDigits.clear();
  while (int(intDigits.size()) < intZeros) intDigits.insert(intDigits.begin(), '0');
  if (grouping)
    for (int at = int(intDigits.size()) - 3; at > 0; at -= 3) intDigits.insert(size_t(at), ",");
  // Trailing fraction zeros: "#" drops them, "?" shows a blank.
  for (int i = fracPlaces - 1; i >= 0 && fracDigits[size_t(i)] == '0'; --i) {
    // 1.5 under 0.0## starts as 500; the two "#" places drop their zeros and 5 is left. A "0"
    // place, or a digit other than 0, ends the loop.
    if (fracCodes[size_t(i)] == '#') fracDigits.erase(size_t(i), 1);
    else if (fracCodes[size_t(i)] == '?') fracDigits[size_t(i)] = ' ';
    else break;
  }
  std::string out;
  // A negative that rounds to zero loses its sign: -0.001 under 0.00 is 0.00. General is exempt,
  // as it prints the value itself and not the rounded one.
  if (withMinus && (rounded != 0 || general)) out += '-';
  bool intDone = false, inFraction = false, inExponent = false;
  size_t fracAt = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.kind == Piece::Literal) {
      out += p.text;
      continue;
    }
    if (p.kind == Piece::Bracket) continue;
    if (p.text == "general") {
      out += GeneralText(std::fabs(value));
      continue;
    }
    char c = p.text[0];
    if (IsPlaceholder(c)) {
      // The exponent's digits were already written together with its E.
      if (inExponent) continue;
      if (!inFraction) {
        // The whole integer part goes out at the first place, so 12345 under 0 keeps all its
        // digits.
        if (!intDone) out += intDigits;
        intDone = true;
      } else if (fracAt < fracDigits.size()) {
        // Places whose zeros were dropped find no digit left and write nothing.
        out += fracDigits[fracAt++];
      }
    } else if (c == '.' && !inFraction && !inExponent) {
      // A code such as .00 has no integer place, so the integer part is written here instead of
      // being lost: 1.5 gives 1.50.
      if (!intDone) out += intDigits;
      intDone = true;
      inFraction = true;
      out += '.';
    } else if (c == ',') {
      // grouping and scaling are done
    } else if ((c == 'E' || c == 'e') && exponent && !inExponent && i + 1 < pieces.size() &&
               (pieces[i + 1].text == "+" || pieces[i + 1].text == "-")) {
      inExponent = true;
      out += c;
      bool plus = pieces[i + 1].text == "+";
      // A negative exponent shows its minus under both E+ and E-; only E+ shows a plus.
      out += exp10 < 0 ? "-" : (plus ? "+" : "");
      out += Padded(std::abs(exp10), std::max(expPlaces, 1));
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Rounds the 15-digit decimal form rather than the binary value, so that 1.005 to 2 digits gives
// 1.01 although the stored double lies slightly below 1.005. Here the digits are 1005 and zeros,
// keep is 3, kept is 100, and the next digit 5 makes it 101, read back as 101e-2.
double RoundToDigits(double value, int digits, Rounding mode) {
  if (!std::isfinite(value) || value == 0) return value;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string mantissa;
  mantissa += buf[0];
  mantissa.append(buf + 2, 14);
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  // How many of the 15 digits survive. It is 0 or less when the value is smaller than the last
  // place kept: 0.005 to 2 digits gives 0, and its leading 5 still rounds up to 0.01.
  long long keep = static_cast<long long>(exponent) + 1 + digits;
  // No digit is left to cut. This also keeps the indexes below inside the mantissa and kept within
  // 14 digits.
  if (keep >= 15) return value;
  long long kept = 0;
  for (long long i = 0; i < keep; ++i) kept = kept * 10 + (mantissa[size_t(i)] - '0');
  bool rest = false;
  for (long long i = std::max(keep, 0LL); i < 15; ++i) rest = rest || mantissa[size_t(i)] != '0';
  bool up = false;
  // With keep below 0 the value is under a tenth of the last place, so it cannot reach half. Mode
  // Up instead rounds on any digit other than zero, and other modes just cut.
  if (mode == Rounding::HalfAway) up = keep >= 0 && mantissa[size_t(keep)] >= '5';
  else if (mode == Rounding::Up) up = rest;
  if (up) ++kept;
  // Negative digits round left of the point: 1250 with -2 keeps 12, rounds to 13, and reads back
  // 13e2 = 1300.
  std::snprintf(buf, sizeof buf, "%llde%d", kept, -digits);
  double result = std::strtod(buf, nullptr);
  return value < 0 ? -result : result;
}

std::optional<std::string> FormatNumberWithCode(double value, std::string_view code) {
  std::vector<std::string_view> sections = Sections(code);
  std::string_view section = sections[0];
  bool withMinus = value < 0;
  // A section for negatives supplies its own sign: -2.5 under 0.0;(0.0) is (2.5). Zero uses the
  // first section unless there is a third.
  if (sections.size() >= 2 && value < 0) {
    section = sections[1];
    withMinus = false;
  } else if (sections.size() >= 3 && value == 0) {
    section = sections[2];
  }
  // An empty section hides the value, so 0;;0 shows nothing for negatives.
  if (section.empty()) return std::string();
  if (IsDateFormat(section)) {
    auto text = FormatDate(std::fabs(value), section);
    if (text && withMinus) return "-" + *text;
    return text;
  }
  // "@" in a number's section shows the number as General.
  std::string withoutAt;
  for (char c : section) {
    // FormatNumeric then finds the word by its G and writes the unscaled value.
    if (c == '@') withoutAt += "General";
    else withoutAt += c;
  }
  return FormatNumeric(value, withoutAt, withMinus);
}

std::string FormatTextWithCode(const std::string& text, std::string_view code) {
  std::vector<std::string_view> sections = Sections(code);
  std::string_view section;
  // Texts use the fourth section, or a single section that contains "@"; with two or three
  // sections they stay as they are.
  if (sections.size() >= 4) section = sections[3];
  else if (sections.size() == 1 && code.find('@') != std::string_view::npos) section = sections[0];
  else return text;
  std::vector<Piece> pieces;
  if (!Pieces(section, pieces)) return text;
  std::string out;
  for (const Piece& p : pieces) {
    // Each "@" is replaced by the text, so "Item "@ turns A7 into Item A7. Bracketed parts write
    // nothing.
    if (p.kind == Piece::Literal) out += p.text;
    else if (p.kind == Piece::Code) out += p.text == "@" ? text : p.text;
  }
  return out;
}

}  // namespace kq::workbook::calc
