/*
 * Builds a quoted SQL literal in one pass, doubling single quotes and leaving backslashes
 * unchanged.
 */
#include "platform/ado/sql_literal.h"

namespace kq::ado {

std::string QuoteLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace kq::ado
