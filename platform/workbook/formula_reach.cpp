#include "platform/workbook/formula_reach.h"

#include <algorithm>

#include "platform/workbook/formula_lexer.h"

namespace kq::workbook {

int FormulaReach(std::string_view formula, const SheetLimits& limits) {
  // The lexer is the one authority on what a reference is; its tokens are looked at as it
  // reads them, since every formula stored is read here.
  struct Reach : FormulaTokenSink {
    int rows = 0;
    int reach = 0;
    void Token(FormulaTokenKind kind, std::string_view, const Reference& ref) override {
      if (kind == FormulaTokenKind::Name) reach = kWideReach;
      if (kind != FormulaTokenKind::Reference || reach == kWideReach) return;
      if (ref.sheet) {
        reach = kWideReach;
        return;
      }
      if (ref.deleted) return;
      int row = ref.first.row;
      if (ref.last) row = std::max(row, ref.last->row);
      if (ref.first.row == 0) row = rows;
      reach = std::max(reach, row);
    }
  } sink;
  sink.rows = limits.rows;
  if (!ReadFormulaTokens(formula, limits, sink)) return kWideReach;
  return sink.reach;
}

}  // namespace kq::workbook
