#include "template/sum_cell.h"

#include "export/column_address.h"
#include "platform/basic/runtime_error.h"

namespace kq::common {
namespace {

constexpr int kLastColumn = 256;  // IV

// The column the letters name, 1 for "A", "$A" as well; 0 when they name none.
int ColumnNumber(std::string_view letters) {
  if (!letters.empty() && letters.front() == '$') letters.remove_prefix(1);
  if (letters.empty() || letters.size() > 2) return 0;
  int number = 0;
  for (char c : letters) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return 0;
    number = number * 26 + (c - 'A' + 1);
  }
  return number <= kLastColumn ? number : 0;
}

}  // namespace

std::optional<std::string> SumCellText(std::string_view text) {
  // Braces are single bytes, so any byte left between them belongs to a character.
  if (text.size() < 3 || text.front() != '{' || text.back() != '}') return std::nullopt;
  return std::string(text.substr(1, text.size() - 2));
}

std::optional<std::string> SumCellProblem(const SumCell& sum) {
  if (ColumnNumber(sum.ColumnText) > 0) return std::nullopt;
  return "the sum cell {" + sum.ColumnText + "} at " +
         ColumnLetter(static_cast<int16_t>(sum.Column.value())) + std::to_string(sum.Row.value()) +
         " names no column of the sheet (one or two letters, A to IV, after an optional $)";
}

void CheckSumCell(const SumCell& sum) {
  if (std::optional<std::string> problem = SumCellProblem(sum))
    throw RuntimeError(ErrorNumber::kApplication, "The template cannot be used: " + *problem + ".");
}

}  // namespace kq::common
