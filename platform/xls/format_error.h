#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kq::xls {

// A file that is not what it claims to be: damaged, truncated, encrypted or of an older
// format. Thrown inside the codec and turned into RuntimeError 1004 at its boundary.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

// "0x00FC": record numbers and codes in messages.
inline std::string HexWord(uint32_t value, int digits = 4) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) s.push_back(kDigits[(value >> shift) & 0xF]);
  return s;
}

}  // namespace kq::xls
