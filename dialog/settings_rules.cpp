/*
 * Converts a settings text to a checked 16-bit number.
 */
#include "dialog/settings_rules.h"

#include "platform/basic/variant.h"

namespace kq::common {

Int16 ParseRangeSetting(const std::string& text, Int16 fallback) {
  if (text.empty()) return fallback;
  // Text of blanks alone is not empty, so it is converted here.
  return Int16(Variant(text).ToInt16());
}

}  // namespace kq::common
