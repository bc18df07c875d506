/*
 * Splits a connection string into entries in one pass from left to right and answers look-ups from
 * them. Parse records for each entry its key, its unquoted value and its span in the original
 * text. Find uses the values, while TextWithout uses the spans to cut entries out and leave the
 * rest exactly as written.
 */
#include "platform/ado/connection_string.h"

#include <algorithm>

#include "platform/ado/ado_error.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s, size_t begin, size_t end) {
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Looks for the word anywhere in the text, values included, because a text that failed to parse
// has no dependable list of keys.
bool MentionsPassword(const std::string& text) {
  std::string lower;
  for (char c : text) lower += AsciiLower(c);
  return lower.find("password") != std::string::npos;
}

// `what` may quote a piece of the text; `plain` says the same without it. A text that holds
// a password is never repeated, not even in part.
[[noreturn]] void Fail(const std::string& what, const std::string& plain,
                       const std::string& text) {
  if (MentionsPassword(text))
    throw RuntimeError(AdoError::kOpenFailed,
                       "The connection string cannot be read: " + plain +
                           " (the text is not shown, since it holds a password).");
  throw RuntimeError(AdoError::kOpenFailed,
                     "The connection string cannot be read: " + what + " in \"" + text + "\".");
}

}  // namespace

ConnectionString ConnectionString::Parse(const std::string& text) {
  ConnectionString result;
  result.text_ = text;
  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n) {
    // Whichever of the two comes first decides: "=" ends a key, ";" ends an entry without one.
    // Later "=" signs belong to the value, so "Data Source=a=b" gives "a=b".
    size_t entryEnd = text.find_first_of(";=", pos);
    if (entryEnd == std::string::npos || text[entryEnd] == ';') {
      // An entry without "=": allowed only when it is empty.
      size_t stop = entryEnd == std::string::npos ? n : entryEnd;
      std::string stray = Trim(text, pos, stop);
      // In "Password=ab;cd" the stray "cd" may be the rest of a password, so the plain wording
      // leaves it out.
      if (!stray.empty()) Fail("the entry '" + stray + "' has no '='", "an entry has no '='", text);
      pos = stop + 1;
      continue;
    }
    const size_t begin = pos;
    std::string key = Trim(text, pos, entryEnd);
    if (key.empty()) Fail("an entry has no key before '='", "an entry has no key before '='", text);

    size_t v = entryEnd + 1;
    while (v < n && IsBlank(text[v])) ++v;
    std::string value;
    if (v < n && (text[v] == '"' || text[v] == '\'')) {
      const char quote = text[v++];
      bool closed = false;
      while (v < n) {
        if (text[v] == quote) {
          // A doubled quote stands for one and does not close the value: 'it''s' gives it's.
          if (v + 1 < n && text[v + 1] == quote) {
            value += quote;
            v += 2;
            continue;
          }
          ++v;
          closed = true;
          break;
        }
        value += text[v++];
      }
      if (!closed)
        Fail("the value of '" + key + "' has no closing quote",
             "the value of '" + key + "' has no closing quote", text);
      while (v < n && IsBlank(text[v])) ++v;
      if (v < n && text[v] != ';')
        Fail("text follows the quoted value of '" + key + "'",
             "text follows the quoted value of '" + key + "'", text);
      pos = v + 1;
    } else {
      // An unquoted value runs to the next ";" or the end, and may be empty.
      size_t stop = text.find(';', v);
      if (stop == std::string::npos) stop = n;
      value = Trim(text, v, stop);
      pos = stop + 1;
    }
    // An entry that ends the text without ";" leaves pos at n + 1, hence the min: the span must
    // stay inside text_.
    result.entries_.push_back({std::move(key), std::move(value), begin, std::min(pos, n)});
  }
  return result;
}

std::optional<std::string> ConnectionString::Find(const std::string& key) const {
  std::string wanted = Trim(key, 0, key.size());
  // Searched from the back so that the last of repeated keys wins: "Server=a;server=b" gives "b".
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (EqualsIgnoringAsciiCase(it->key, wanted)) return it->value;
  return std::nullopt;
}

std::vector<std::string> ConnectionString::Keys() const {
  std::vector<std::string> keys;
  for (const Entry& e : entries_) keys.push_back(e.key);
  return keys;
}

std::string ConnectionString::TextWithout(const std::string& key) const {
  const std::string wanted = Trim(key, 0, key.size());
  std::string kept;
  size_t from = 0;
  // Entries are in text order, so the kept pieces are the gaps between removed spans. In
  // "Provider=SQLite;Password=x;Data Source=a" the password spans 16 to 27, which leaves
  // "Provider=SQLite;Data Source=a".
  for (const Entry& e : entries_) {
    if (!EqualsIgnoringAsciiCase(e.key, wanted)) continue;
    kept.append(text_, from, e.begin - from);
    from = e.end;
  }
  kept.append(text_, from, std::string::npos);
  return kept;
}

}  // namespace kq::ado
