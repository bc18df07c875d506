#pragma once
#include <string>

#include "platform/basic/checked_int.h"

namespace kq::common {

// A range setting as read from the settings file: empty text is `fallback`; otherwise the
// text converted as CInt does (halves to even). Raises 13 for a text that is not a number
// and 6 for one outside the 16-bit range.
Int16 ParseRangeSetting(const std::string& text, Int16 fallback);

}  // namespace kq::common
