#pragma once
#include <string>
#include <string_view>

namespace kq::common {

// The runtime's Trim: blanks (U+0020) only, at both ends.
std::string Trim(std::string_view text);
// LCase for the ASCII letters; other characters are kept as they are.
std::string LowerAscii(std::string_view text);

}  // namespace kq::common
