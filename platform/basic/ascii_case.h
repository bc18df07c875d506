#pragma once
#include <string_view>

namespace kq {

// Names the platform matches without regard to case (members, ProgIDs, registry keys,
// connection keywords, column names, file patterns) fold ASCII letters only; every other
// byte, UTF-8 included, must match exactly.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace kq
