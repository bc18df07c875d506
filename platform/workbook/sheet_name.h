#pragma once
// Excel's rule for sheet names: 1 to 31 characters, none of : \ / ? * [ ], no apostrophe
// at either end, not "History"; unique ignoring letter case.
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/api.h"

namespace kq::workbook {

inline constexpr int kMaxSheetNameLength = 31;

// Whether `name` may name a sheet (uniqueness aside).
KQ_API bool IsValidSheetName(std::string_view name);

// `base` with " (n)" after it, cut so that the whole fits in 31 characters.
KQ_API std::string NumberedSheetName(std::string_view base, int n);

// What Excel makes of a name it repairs: each forbidden character and an apostrophe at
// either end becomes "_", and "History" becomes "History (2)". REQUIRES: 1 to 31 characters.
KQ_API std::string RepairedSheetName(std::string_view name);

}  // namespace kq::workbook
