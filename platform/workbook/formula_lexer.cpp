/*
 * Reads formula text into tokens in one pass from left to right, and writes tokens back as text.
 * ReadFormulaTokens chooses a branch by a token's first character and hands the result to a sink;
 * TokenizeFormula runs the same pass with a sink that collects. The helpers that read columns,
 * rows, cells and references take the position by reference and move it only on success, so
 * several readings can be tried from one start. In the other direction FormatFormula rebuilds
 * references from their parsed parts, with FormatReference deciding when a sheet name needs
 * quotes.
 */
#include "platform/workbook/formula_lexer.h"

#include <algorithm>
#include <cstring>


namespace kq::workbook {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Bytes from 0x80 up count as name characters, which lets the multi-byte characters of UTF-8 names
// through whole. The cast matters because plain char may be signed, and such bytes would then
// compare as negative.
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_' || c == '\\' || IsHigh(c); }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '?'; }

// Changes ASCII letters only, independent of the locale; other bytes stay as they are.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

constexpr const char* kErrorLiterals[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                          "#NAME?", "#NUM!",   "#N/A"};

// Reads "[$]letters" as a column at `i`; 0 when there is none.
int ReadColumn(std::string_view s, size_t& i, bool& abs, const SheetLimits& limits) {
  size_t j = i;
  abs = j < s.size() && s[j] == '$';
  if (abs) ++j;
  size_t start = j;
  while (j < s.size() && IsAsciiLetter(s[j]) && j - start < 4) ++j;
  // The loop above takes up to four letters so that a fourth is noticed: "ABCD1" is refused here
  // instead of being read as column ABC.
  if (j == start || j - start > 3) return 0;
  int column = ColumnNumber(s.substr(start, j - start), limits);
  if (column == 0) return 0;
  i = j;
  return column;
}

// Reads "[$]digits" as a row at `i`; 0 when there is none or it is out of range.
int ReadRow(std::string_view s, size_t& i, bool& abs, const SheetLimits& limits) {
  size_t j = i;
  abs = j < s.size() && s[j] == '$';
  if (abs) ++j;
  size_t start = j;
  long row = 0;
  while (j < s.size() && IsDigit(s[j])) {
    row = row * 10 + (s[j] - '0');
    // Testing after each digit stops a long run of digits before `row` can overflow.
    if (row > limits.rows) return 0;
    ++j;
  }
  if (j == start || row < 1) return 0;
  i = j;
  return static_cast<int>(row);
}

// On failure `i` and the numbers in `p` are untouched, but the absolute flags of `p` may already
// be overwritten, so a failed point should not be used further.
bool ReadCell(std::string_view s, size_t& i, RefPoint& p, const SheetLimits& limits) {
  size_t j = i;
  int column = ReadColumn(s, j, p.absColumn, limits);
  if (!column) return false;
  int row = ReadRow(s, j, p.absRow, limits);
  if (!row) return false;
  p.column = column;
  p.row = row;
  i = j;
  return true;
}

// A reference ends where no name character, "(" or "!" follows.
bool EndsHere(std::string_view s, size_t i) {
  // "$" is tested as well, so in "A1$2" the A1 is not taken as a finished reference.
  return i >= s.size() || !(IsNameChar(s[i]) || s[i] == '(' || s[i] == '!' || s[i] == '$');
}

// Reads a cell, area, whole-column or whole-row reference at `i`.
bool ReadReference(std::string_view s, size_t& i, Reference& ref, const SheetLimits& limits) {
  size_t j = i;
  RefPoint a;
  if (ReadCell(s, j, a, limits)) {
    size_t k = j;
    RefPoint b;
    if (k < s.size() && s[k] == ':') {
      ++k;
      // When no cell follows the colon, the first cell still stands alone and the colon is left
      // for the operator branch: "A1:OFFSET(" gives the reference A1, the operator ":" and the
      // function OFFSET.
      if (ReadCell(s, k, b, limits) && EndsHere(s, k)) {
        ref.first = a;
        ref.last = b;
        i = k;
        return true;
      }
    }
    if (!EndsHere(s, j)) return false;
    ref.first = a;
    ref.last.reset();
    i = j;
    return true;
  }
  // Whole columns "A:C".
  j = i;
  bool abs1 = false, abs2 = false;
  if (int c1 = ReadColumn(s, j, abs1, limits); c1 && j < s.size() && s[j] == ':') {
    size_t k = j + 1;
    if (int c2 = ReadColumn(s, k, abs2, limits); c2 && EndsHere(s, k)) {
      // The left-out row is stored as 0, which FormatPoint skips again: "$A:C" becomes columns 1
      // (absolute) and 3, both with row 0.
      ref.first = RefPoint{0, c1, false, abs1};
      ref.last = RefPoint{0, c2, false, abs2};
      i = k;
      return true;
    }
  }
  // Whole rows "1:3".
  j = i;
  // The colon is required, so a plain "12" is no reference and can still be read as a number.
  if (int r1 = ReadRow(s, j, abs1, limits); r1 && j < s.size() && s[j] == ':') {
    size_t k = j + 1;
    if (int r2 = ReadRow(s, k, abs2, limits); r2 && EndsHere(s, k)) {
      ref.first = RefPoint{r1, 0, abs1, false};
      ref.last = RefPoint{r2, 0, abs2, false};
      i = k;
      return true;
    }
  }
  return false;
}

std::string FaultText(std::string_view formula, size_t at, const char* what) {
  // `at` is a zero-based byte offset into the formula as given, a leading "=" included; the
  // message counts from 1.
  return "Formula \"" + std::string(formula) + "\": " + what + " at character " +
         std::to_string(at + 1);
}

// A sheet name that reads as a cell of the widest grid is quoted, whatever its workbook's.
bool LooksLikeCell(std::string_view name) {
  size_t i = 0;
  RefPoint p;
  if (ReadCell(name, i, p, kXlsxLimits) && i == name.size()) return true;
  // R1C1-style names are references in the other notation.
  if (name.size() >= 2 && (name[0] == 'R' || name[0] == 'r')) {
    // The digits are optional in both places, so "RC", "R2C" and "rc5" all count, while "R2D2"
    // does not.
    size_t j = 1;
    while (j < name.size() && IsDigit(name[j])) ++j;
    if (j < name.size() && (name[j] == 'C' || name[j] == 'c')) {
      ++j;
      while (j < name.size() && IsDigit(name[j])) ++j;
      return j == name.size();
    }
  }
  return false;
}

// A name may stay bare only if it is a single word to the lexer and cannot be taken for a cell or
// a Boolean. Names that are empty, start with a digit or hold a space or "?" are quoted.
bool NeedsQuotes(const std::string& sheet) {
  if (sheet.empty() || !IsNameStart(sheet[0])) return true;
  for (char c : sheet)
    if (!IsNameChar(c) || c == '?') return true;
  return LooksLikeCell(sheet) || Upper(sheet) == "TRUE" || Upper(sheet) == "FALSE";
}

std::string FormatPoint(const RefPoint& p) {
  std::string out;
  if (p.column) {
    if (p.absColumn) out += '$';
    out += ColumnName(p.column);
  }
  if (p.row) {
    if (p.absRow) out += '$';
    out += std::to_string(p.row);
  }
  return out;
}

}  // namespace

std::string ColumnName(int column) {
  if (column < 1) return {};
  std::string out;
  while (column > 0) {
    // Column letters have no zero digit, hence the subtraction of 1 before both the remainder and
    // the division. For 52, 51 % 26 = 25 gives "Z", then 51 / 26 = 1 gives "A" in front: "AZ".
    int rem = (column - 1) % 26;
    out.insert(out.begin(), static_cast<char>('A' + rem));
    column = (column - 1) / 26;
  }
  return out;
}

int ColumnNumber(std::string_view letters, const SheetLimits& limits) {
  // Three letters give at most 18278 ("ZZZ"), so the sum cannot overflow; the limit is applied at
  // the end. "AB" is 1 * 26 + 2 = 28.
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char c : letters) {
    if (!IsAsciiLetter(c)) return 0;
    n = n * 26 + ((c & ~0x20) - 'A' + 1);  // an ASCII letter: clearing 0x20 upper-cases it
  }
  return n <= limits.columns ? n : 0;
}

std::string FormatReference(const Reference& ref) {
  std::string out;
  if (ref.sheet) {
    if (NeedsQuotes(*ref.sheet)) {
      out += '\'';
      // An apostrophe inside the name is doubled, the form the lexer undoes on reading: It's
      // becomes 'It''s'.
      for (char c : *ref.sheet) {
        out += c;
        if (c == '\'') out += '\'';
      }
      out += '\'';
    } else {
      out += *ref.sheet;
    }
    out += '!';
  }
  // A deleted reference keeps its sheet prefix, as in "Sheet1!#REF!"; its points are ignored.
  if (ref.deleted) return out + "#REF!";
  out += FormatPoint(ref.first);
  if (ref.last) out += ":" + FormatPoint(*ref.last);
  return out;
}

bool ReadFormulaTokens(std::string_view formula, const SheetLimits& limits, FormulaTokenSink& sink,
                       std::string* why) {
  std::string_view s = formula;
  size_t i = 0;
  if (!s.empty() && s[0] == '=') i = 1;
  const Reference none;
  auto fail = [&](size_t at, const char* what) {
    if (why) *why = FaultText(formula, at, what);
    return false;
  };
  // The text may be a view of a local or temporary string, such as an upper-cased word, so a sink
  // must copy what it wants to keep.
  auto push = [&](FormulaTokenKind kind, std::string_view text) { sink.Token(kind, text, none); };
  // A reference after a sheet prefix, or #REF! there; false when there is none.
  auto readQualified = [&](std::string sheet, size_t start, size_t at) {
    Reference ref;
    ref.sheet = std::move(sheet);
    // After a sheet name, #REF! becomes a Reference token marked deleted, so the sheet is kept; a
    // bare #REF! becomes an Error token instead.
    if (s.substr(at, 5) == "#REF!") {
      ref.deleted = true;
      at += 5;
    } else if (!ReadReference(s, at, ref, limits)) {
      fail(at, "no reference after the sheet name");
      return false;
    }
    sink.Token(FormulaTokenKind::Reference, s.substr(start, at - start), ref);
    i = at;
    return true;
  };

  // Each branch either moves `i` past what it read or returns false, which is what ends the loop.
  // The order of the branches settles the cases where one character could start several kinds of
  // token.
  while (i < s.size()) {
    char c = s[i];
    size_t start = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
      push(FormulaTokenKind::Space, s.substr(start, i - start));
    } else if (c == '"') {
      std::string value;
      ++i;
      while (true) {
        if (i >= s.size()) return fail(start, "unterminated text");
        if (s[i] == '"') {
          // A doubled quote stands for one quote inside the text: "a""b" yields the value a"b. A
          // single quote ends it.
          if (i + 1 < s.size() && s[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += s[i++];
      }
      push(FormulaTokenKind::String, value);
    } else if (c == '\'') {
      std::string sheet;
      ++i;
      while (true) {
        if (i >= s.size()) return fail(start, "unterminated sheet name");
        if (s[i] == '\'') {
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            sheet += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        sheet += s[i++];
      }
      if (i >= s.size() || s[i] != '!') return fail(i, "\"!\" expected after the sheet name");
      if (!readQualified(std::move(sheet), start, i + 1)) return false;
    } else if (c == '#') {
      bool found = false;
      for (const char* lit : kErrorLiterals) {
        size_t n = std::strlen(lit);
        // Case is ignored in the comparison, but the token carries the listed spelling: "#n/a"
        // comes out as "#N/A".
        if (Upper(s.substr(i, n)) == lit) {
          push(FormulaTokenKind::Error, lit);
          i += n;
          found = true;
          break;
        }
      }
      if (!found) return fail(i, "unknown error value");
    } else if (IsDigit(c) || c == '$' || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      Reference ref;
      size_t j = i;
      // References go before numbers because "1:3" starts with a digit. A leading "." can only
      // start a number, and a "$" that starts no reference is an error.
      if (c != '.' && ReadReference(s, j, ref, limits)) {
        sink.Token(FormulaTokenKind::Reference, s.substr(i, j - i), ref);
        i = j;
        continue;
      }
      if (c == '$') return fail(i, "bad reference");
      while (i < s.size() && IsDigit(s[i])) ++i;
      if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
      }
      if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        // The exponent is taken only when a digit follows, so "1E3" is one number but "2E" is the
        // number 2 and then the name E.
        if (k < s.size() && IsDigit(s[k])) {
          while (k < s.size() && IsDigit(s[k])) ++k;
          i = k;
        }
      }
      push(FormulaTokenKind::Number, s.substr(start, i - start));
    } else if (IsNameStart(c)) {
      size_t j = i;
      while (j < s.size() && IsNameChar(s[j])) ++j;
      std::string_view word = s.substr(i, j - i);
      // The sheet prefix is tested first, since a word such as A1 in "A1!B2" is a sheet name there
      // and not a cell.
      if (j < s.size() && s[j] == '!') {
        if (!readQualified(std::string(word), start, j + 1)) return false;
        continue;
      }
      // This goes before the reference test: LOG10 is also a cell of a wide grid, and only the "("
      // makes it a function.
      if (j < s.size() && s[j] == '(') {
        push(FormulaTokenKind::Function, Upper(word));
        i = j;
        continue;
      }
      Reference ref;
      size_t k = i;
      // The reference may run past the word, which stops at "$" and ":": in "A$1:B2" the word is
      // only "A".
      if (ReadReference(s, k, ref, limits) && k >= j) {
        sink.Token(FormulaTokenKind::Reference, s.substr(i, k - i), ref);
        i = k;
        continue;
      }
      std::string upper = Upper(word);
      // Booleans are passed on in upper case, while a name keeps the case it was written in.
      if (upper == "TRUE" || upper == "FALSE")
        push(FormulaTokenKind::Boolean, upper);
      else
        push(FormulaTokenKind::Name, word);
      i = j;
    } else if (c == '(') {
      push(FormulaTokenKind::OpenParen, "(");
      ++i;
    } else if (c == ')') {
      push(FormulaTokenKind::CloseParen, ")");
      ++i;
    } else if (c == ',') {
      // A comma is a Separator wherever it stands, in arguments and array constants alike.
      push(FormulaTokenKind::Separator, ",");
      ++i;
    } else if (c == '{' || c == '}' || c == ';') {
      push(c == '{' ? FormulaTokenKind::OpenBrace
                    : c == '}' ? FormulaTokenKind::CloseBrace : FormulaTokenKind::RowSeparator,
           s.substr(i, 1));
      ++i;
    } else if ((c == '<' || c == '>') && i + 1 < s.size() &&
               (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) {
      // The two-character operators are matched before the single ones; otherwise "<=" would come
      // out as "<" and "=".
      push(FormulaTokenKind::Operator, s.substr(i, 2));
      i += 2;
    } else if (std::strchr("+-*/^&=<>%:", c) != nullptr && c != '\0') {
      // strchr also finds the terminating null of its list, so the test for '\0' keeps a null
      // character in the formula from passing as an operator.
      push(FormulaTokenKind::Operator, s.substr(i, 1));
      ++i;
    } else {
      return fail(i, "no token starts");
    }
  }
  return true;
}

std::optional<std::vector<FormulaToken>> TokenizeFormula(std::string_view formula,
                                                         const SheetLimits& limits,
                                                         std::string* why) {
  struct Collect : FormulaTokenSink {
    std::vector<FormulaToken> tokens;
    void Token(FormulaTokenKind kind, std::string_view text, const Reference& ref) override {
      tokens.push_back(FormulaToken{kind, std::string(text), ref});
    }
  } collect;
  // A modest first guess: "SUM(A1,B2)" has 10 characters and 6 tokens, and 10 / 2 + 1 = 6. Longer
  // formulas start at 8 and grow.
  collect.tokens.reserve(std::min<size_t>(formula.size() / 2 + 1, 8));
  if (!ReadFormulaTokens(formula, limits, collect, why)) return std::nullopt;
  // A member of a local object is not moved implicitly on return, so without std::move the list
  // would be copied.
  return std::move(collect.tokens);
}

std::string FormatFormula(const std::vector<FormulaToken>& tokens) {
  std::string out;
  for (const FormulaToken& t : tokens) {
    switch (t.kind) {
      case FormulaTokenKind::String:
        out += '"';
        for (char c : t.text) {
          out += c;
          if (c == '"') out += '"';
        }
        out += '"';
        break;
      case FormulaTokenKind::Reference:
        // Written from `ref`, not `text`, so a caller that edits a reference need only change
        // `ref`.
        out += FormatReference(t.ref);
        break;
      default:
        out += t.text;
    }
  }
  return out;
}

}  // namespace kq::workbook
