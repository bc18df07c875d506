#pragma once
// Internal: Excel's rounding to decimals and its number format codes, for ROUND and TEXT.
#include <optional>
#include <string>
#include <string_view>

namespace kq::workbook::calc {

enum class Rounding { HalfAway, Up, Down };  // ROUND, ROUNDUP (away from 0), ROUNDDOWN

// `value` rounded to `digits` decimals (negative: to tens, hundreds...), on its decimal
// digits as Excel shows them (15 significant), so that ROUND(2.675, 2) is 2.68.
double RoundToDigits(double value, int digits, Rounding mode);

// `value` shown with the format code `code`, as TEXT does: sections for positive, negative,
// zero and text; 0 # ? . , % E+ digit codes; dates and times (y m d h s, AM/PM, [h]);
// quoted and escaped text. nullopt for what it does not handle (conditions, fractions).
std::optional<std::string> FormatNumberWithCode(double value, std::string_view code);
// A text shown with the code's text section ("@" the text); the text itself when there is
// none.
std::string FormatTextWithCode(const std::string& text, std::string_view code);

}  // namespace kq::workbook::calc
