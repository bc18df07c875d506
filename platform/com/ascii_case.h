#pragma once
#include <string>
#include <string_view>

namespace kq::com {

// Names of members, ProgIDs and registry keys compare ignoring ASCII letter case only;
// other bytes (UTF-8 included) must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);

}  // namespace kq::com
