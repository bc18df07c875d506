#include "platform/workbook/formula_reach.h"

#include <algorithm>

#include "platform/workbook/formula_lexer.h"

namespace kq::workbook {

int FormulaReach(std::string_view formula, const SheetLimits& limits) {
  // Most formulas are short; the lexer is the one authority on what a reference is.
  std::optional<std::vector<FormulaToken>> tokens = TokenizeFormula(formula, limits);
  if (!tokens) return kWideReach;
  int reach = 0;
  for (const FormulaToken& t : *tokens) {
    if (t.kind == FormulaTokenKind::Name) return kWideReach;
    if (t.kind != FormulaTokenKind::Reference) continue;
    if (t.ref.sheet) return kWideReach;
    if (t.ref.deleted) continue;
    int row = t.ref.first.row;
    if (t.ref.last) row = std::max(row, t.ref.last->row);
    if (t.ref.first.row == 0) row = limits.rows;
    reach = std::max(reach, row);
  }
  return reach;
}

}  // namespace kq::workbook
