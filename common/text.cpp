/*
 * Small text helpers that work on bytes and return new strings.
 */
#include "common/text.h"

namespace kq::common {

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  // For "  a b " first is 2 and last is 4, so three characters are kept.
  return std::string(text.substr(first, last - first + 1));
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace kq::common
