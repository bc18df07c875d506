#include "platform/ado/lifted_literals.h"

#include "platform/basic/ascii_case.h"

namespace kq::ado {
namespace {

// " \t\n\v\f\r"; compared, not looked up: a query's every byte passes through here.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsComparison(char c) { return c == '<' || c == '>' || c == '='; }

// Letters, digits, "_", "$" and every byte of a UTF-8 sequence, as SQLite's words.
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The end of the quoted run opened at `p` by `open`, closed by `close` (doubled to stand
// inside for quotes; brackets cannot be escaped); npos when it is not closed.
size_t QuotedEnd(std::string_view text, size_t p, char close) {
  for (size_t i = p + 1; i < text.size(); ++i) {
    if (text[i] != close) continue;
    if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return std::string_view::npos;
}

std::string Unquoted(std::string_view literal) {
  std::string value;
  value.reserve(literal.size() - 2);
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    value += literal[i];
    if (literal[i] == '\'') ++i;  // the second quote of a doubled one
  }
  return value;
}

}  // namespace

std::optional<LiftedLiterals> LiftComparedLiterals(std::string_view text) {
  constexpr std::nullopt_t asGiven = std::nullopt;
  LiftedLiterals lifted;
  enum class Token { None, Word, Equals, Open, Other } previous = Token::None;
  // One level per open parenthesis. A subquery's level starts in its result columns; a
  // literal may be lifted beyond the FROM of its own and of every enclosing query.
  struct Level {
    bool outerPastFrom;  // every enclosing query is beyond its FROM
    bool pastFrom;       // this level's query is beyond its FROM
  };
  // Deeper texts are not lifted: no query of the reports nests so.
  constexpr size_t kDeepest = 64;
  Level levels[kDeepest] = {{true, false}};
  size_t depth = 1;               // levels in use; the last is the current one
  std::string_view previousWord;  // when the previous token is a word
  bool first = true;
  size_t copied = 0;  // text before this is in lifted.text
  lifted.text.reserve(text.size());
  size_t p = 0;
  while (p < text.size()) {
    const char c = text[p];
    if (IsBlank(c)) {
      ++p;
      continue;
    }
    if (text.substr(p, 2) == "--") {
      const size_t end = text.find('\n', p);
      p = end == std::string_view::npos ? text.size() : end;
      continue;
    }
    if (text.substr(p, 2) == "/*") {
      const size_t end = text.find("*/", p + 2);
      p = end == std::string_view::npos ? text.size() : end + 2;
      continue;
    }
    size_t end = p + 1;
    Token token = Token::Other;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      end = QuotedEnd(text, p, c == '[' ? ']' : c);
      if (end == std::string_view::npos) return asGiven;
      const Level& level = levels[depth - 1];
      if (c == '\'' && previous == Token::Equals && level.outerPastFrom && level.pastFrom) {
        lifted.text.append(text.substr(copied, p - copied)).append("?");
        lifted.values.push_back(Unquoted(text.substr(p, end - p)));
        copied = end;
      }
      token = c == '\'' ? Token::Other : Token::Word;
    } else if (IsWordChar(c)) {
      if (c == '$') return asGiven;  // a named marker
      while (end < text.size() && IsWordChar(text[end])) ++end;
      const std::string_view word = text.substr(p, end - p);
      if (first && !EqualsIgnoringAsciiCase(word, "SELECT")) return asGiven;
      // "IS DISTINCT FROM" is an operator, not the end of the result columns.
      if (EqualsIgnoringAsciiCase(word, "FROM") && !EqualsIgnoringAsciiCase(previousWord, "DISTINCT"))
        levels[depth - 1].pastFrom = true;
      if (previous == Token::Open && EqualsIgnoringAsciiCase(word, "SELECT"))
        levels[depth - 1].pastFrom = false;
      token = Token::Word;
    } else if (c == '?' || c == ':' || c == '@') {
      return asGiven;  // the text has markers of its own
    } else if (IsComparison(c) || c == '!') {
      while (end < text.size() && IsComparison(text[end])) ++end;
      token = end - p == 1 && c == '=' ? Token::Equals : Token::Other;
    } else if (c == '(') {
      if (depth == kDeepest) return asGiven;
      const Level& outer = levels[depth - 1];
      levels[depth++] = {outer.outerPastFrom && outer.pastFrom, true};
      token = Token::Open;
    } else if (c == ')') {
      if (depth == 1) return asGiven;  // unbalanced: SQLite will say so
      --depth;
    }
    if (first && token != Token::Word) return asGiven;
    first = false;
    previous = token;
    previousWord = token == Token::Word ? text.substr(p, end - p) : std::string_view();
    p = end;
  }
  if (lifted.values.empty()) return asGiven;
  lifted.text.append(text.substr(copied));
  return lifted;
}

}  // namespace kq::ado
