#pragma once
// Error values by their BIFF8 codes: #NULL! 0x00, #DIV/0! 0x07, #VALUE! 0x0F, #REF! 0x17,
// #NAME? 0x1D, #NUM! 0x24, #N/A 0x2A.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/ascii_case.h"

namespace kq::xls {

// "#N/A" for 0x2A; "#N/A" too for a code that is none of the seven.
inline std::string ErrorText(uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
  }
}

inline std::optional<uint8_t> ErrorCode(std::string_view text) {
  static constexpr std::pair<std::string_view, uint8_t> kCodes[] = {
      {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
      {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A}};
  for (auto [name, code] : kCodes)
    if (EqualsIgnoringAsciiCase(name, text)) return code;
  return std::nullopt;
}

inline bool IsKnownErrorCode(uint8_t code) {
  return code == 0x00 || code == 0x07 || code == 0x0F || code == 0x17 || code == 0x1D ||
         code == 0x24 || code == 0x2A;
}

}  // namespace kq::xls
