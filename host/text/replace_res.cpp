/*
 * Fills numbered marks, an apostrophe, a bar and two digits, with the caller's texts, and counts
 * the occurrences of one text in another.
 */
#include "host/text/replace_res.h"

#include <cctype>

namespace kq::host {

std::string ReplacePlaceholders(const std::string& text, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "'|") == 0 && i + 4 <= text.size() &&
        isdigit(static_cast<unsigned char>(text[i + 2])) &&
        isdigit(static_cast<unsigned char>(text[i + 3]))) {
      size_t number = static_cast<size_t>((text[i + 2] - '0') * 10 + (text[i + 3] - '0'));
      // With two values, '|02 becomes values[1], while '|00 and '|03 stay as they are. Inserted
      // text is not searched for marks again.
      if (number >= 1 && number <= values.size()) {
        out += values[number - 1];
        i += 4;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

int CountOccurrences(const std::string& text, const std::string& what) {
  // An empty text would be found at the same place forever.
  if (what.empty()) return 0;
  int count = 0;
  // The search resumes behind each match, so "aa" occurs once in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++count;
  return count;
}

}  // namespace kq::host
