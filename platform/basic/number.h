#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/api.h"

namespace kq {

// Numbers read and written as the original runtime does, independent of the C locale.

// Reads a numeric text: blanks (space, tab) around, an optional sign, digits with an optional
// decimal point (at least one digit), an optional exponent "E" or "D" with optional sign and
// digits. Empty when the text is not numeric; ±infinity when it is numeric but too large.
KQ_API std::optional<double> ParseNumber(std::string_view text);

// IsNumeric for a text: ParseNumber accepts it and the value is finite.
KQ_API bool IsNumericText(std::string_view text);

// CStr of a Double: at most 15 significant digits, trailing zeros dropped, exponent form
// ("1E+16", "1E-05") below 1E-4 and from 1E+15 on. Minus zero is "0".
KQ_API std::string FormatNumber(double value);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2), as the runtime's conversions to whole numbers do.
KQ_API double RoundHalfEven(double value);

}  // namespace kq
