#pragma once
#include <string_view>

// ASCII letter-case helpers of this layer. Letters outside ASCII (Chinese captions, full-width
// forms) have no case here and compare byte for byte.
namespace kq::ado {

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace kq::ado
