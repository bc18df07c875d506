#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/checked_int.h"

namespace kq::common {

// A template cell that becomes a column sum: where it stood and the column letters written
// between its braces.
struct SumCell {
  Int32 Row = 0;
  Int32 Column = 0;
  std::string ColumnText;
  bool operator==(const SumCell&) const = default;
};

// The text between the braces when `text` is a sum cell's: it starts with "{" and ends with
// "}" (plain braces only) with at least one character between them; nullopt otherwise.
std::optional<std::string> SumCellText(std::string_view text);

// Why the sum cell cannot become a column sum, or nothing: the text between its braces
// must name one column of the sheet, one or two letters from A to IV, after an optional "$".
std::optional<std::string> SumCellProblem(const SumCell& sum);

// Raises RuntimeError 1004 with SumCellProblem naming the cell; the engines' scans call it
// before any query.
void CheckSumCell(const SumCell& sum);

}  // namespace kq::common
