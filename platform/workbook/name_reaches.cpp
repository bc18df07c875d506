/*
 * Keeps the last known row reach of each defined name by index and hands it back while formula,
 * scope and limits are unchanged. On a mismatch Reach works it out anew and stores it through
 * Update.
 */
#include "platform/workbook/name_reaches.h"

namespace kq::workbook {

int NameReaches::Reach(size_t index, const DefinedName& name, const ReferenceScope& scope,
                       const SheetLimits& limits) {
  if (index < known_.size()) {
    const Known& k = known_[index];
    if (k.formula == name.formula && k.limits == limits &&
        k.scope.unqualifiedMatches == scope.unqualifiedMatches && k.scope.sheet == scope.sheet)
      return k.reach;
  }
  const int reach = RowReachInScope(name.formula, scope, limits);
  Update(index, name, scope, limits, reach);
  return reach;
}

void NameReaches::Update(size_t index, const DefinedName& name, const ReferenceScope& scope,
                         const SheetLimits& limits, int reach) {
  // Indexes may arrive in any order; skipped ones get default entries.
  if (index >= known_.size()) known_.resize(index + 1);
  known_[index] = {name.formula, scope, limits, reach};
}

}  // namespace kq::workbook
