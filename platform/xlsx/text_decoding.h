#pragma once
#include <string>
#include <string_view>

namespace kq::xlsx {

// Cell text as a part holds it: "_xHHHH_" stands for the character U+HHHH (those XML cannot
// carry), "_x005F_" for a literal "_".
std::string DecodeEscapedText(std::string_view text);

}  // namespace kq::xlsx
