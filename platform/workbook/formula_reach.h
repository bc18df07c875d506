#pragma once
#include <climits>
#include <string_view>

#include "platform/workbook/sheet_limits.h"

namespace kq::workbook {

// How far down a formula can see: the largest row its unqualified references name (the
// sheet's last row for whole columns), kWideReach when it holds a sheet-qualified reference
// or a name (which may point anywhere), or when it cannot be read. 0 for a formula without
// references. Row edits use it to skip formulas they cannot affect.
inline constexpr int kWideReach = INT_MAX;
int FormulaReach(std::string_view formula, const SheetLimits& limits);

}  // namespace kq::workbook
