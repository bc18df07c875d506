#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/xls/formula_links.h"

namespace kq::xls {

// Turns BIFF8 formula tokens into text as Excel shows it, without the leading "=".
// `row` and `column` (0-based) are the cell the formula is used in, for the relative
// tokens of shared formulas. `extra` is the data that follows the tokens (array
// constants). Throws FormatError naming a token the model cannot hold or damage.
std::string DecodeFormula(std::span<const uint8_t> tokens, std::span<const uint8_t> extra,
                          const FormulaLinks& links, int row = 0, int column = 0);

}  // namespace kq::xls
