#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/basic/api.h"

namespace kq::ado {

// The keys and values of a connection string such as
//   Provider=SQLite;Data Source="/srv/host db/kq.db"
// Entries are separated by ";". Keys ignore letter case and the blanks around them; a value
// loses its surrounding blanks and may be enclosed in double or single quotes, inside which
// ";" is literal and the quote is written twice to stand for itself. Empty entries are
// skipped; when a key repeats, the last value holds.
class KQ_API ConnectionString {
 public:
  // Raises RuntimeError AdoError::kOpenFailed naming the entry that cannot be read (no "=",
  // empty key, an unclosed quote, text after a closing quote).
  static ConnectionString Parse(const std::string& text);

  // The value of `key` (letter case ignored), or nothing when the string does not have it.
  std::optional<std::string> Find(const std::string& key) const;
  // The keys as written, in order, repeats included.
  std::vector<std::string> Keys() const;
  // The text as parsed, less every entry whose key is `key` (letter case ignored), with the
  // ";" that ended it. What a connection shows once open: its password is not kept there.
  std::string TextWithout(const std::string& key) const;

 private:
  struct Entry {
    std::string key;    // as written
    std::string value;  // unquoted
    size_t begin = 0;   // the entry's span in text_, its closing ";" included
    size_t end = 0;
  };
  std::string text_;
  std::vector<Entry> entries_;
};

}  // namespace kq::ado
