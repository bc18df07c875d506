#include "template/sum_cell.h"

namespace kq::common {

std::optional<std::string> SumCellText(std::string_view text) {
  // Braces are single bytes, so any byte left between them belongs to a character.
  if (text.size() < 3 || text.front() != '{' || text.back() != '}') return std::nullopt;
  return std::string(text.substr(1, text.size() - 2));
}

}  // namespace kq::common
