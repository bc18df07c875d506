/*
 * Refuses data cell text that could turn the query into something else. ForbiddenExpressionPart
 * scans the text, and CheckDataExpression turns a finding into an error that names the cell.
 */
#include "template/expression_check.h"

#include "export/column_address.h"
#include "module/res_string.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::common {
namespace {

constexpr int kCellText = 1050;
constexpr int kHoldsText = 1051;
constexpr int kMayHoldText = 1052;

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The leftmost forbidden part is the one returned: "a--b;c" gives "--". Brackets and quotes get no
// special treatment, so a semicolon inside a caption counts too.
std::optional<std::string> ForbiddenExpressionPart(std::string_view text) {
  constexpr std::string_view kSelect = "SELECT";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ';') return ";";
    // Near the end substr returns a shorter view, which matches no two-character mark, so the last
    // position needs no check of its own.
    if (text.substr(i, 2) == "--") return "--";
    if (text.substr(i, 2) == "/*") return "/*";
    // A word of its own: letters around it would make another name (SELECTED, XSELECT).
    if (EqualsIgnoringAsciiCase(text.substr(i, kSelect.size()), kSelect) &&
        (i == 0 || !IsWordCharacter(text[i - 1])) &&
        (i + kSelect.size() == text.size() || !IsWordCharacter(text[i + kSelect.size()])))
      return std::string(kSelect);
  }
  return std::nullopt;
}

std::string ForbiddenExpressionText(int row, int column, const std::string& part) {
  return ResString(kCellText) + " " + ColumnLetter(static_cast<int16_t>(column)) +
         std::to_string(row) + " " + ResString(kHoldsText) + part + "\n" + ResString(kMayHoldText);
}

void CheckDataExpression(std::string_view text, int row, int column) {
  if (const std::optional<std::string> part = ForbiddenExpressionPart(text))
    throw RuntimeError(ErrorNumber::kInvalidCall, ForbiddenExpressionText(row, column, *part));
}

}  // namespace kq::common
