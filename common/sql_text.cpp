/*
 * Builds a quoted SQL literal character by character: it's becomes 'it''s'.
 */
#include "common/sql_text.h"

namespace kq::common {

std::string SqlString(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace kq::common
