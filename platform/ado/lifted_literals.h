#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/api.h"

namespace kq::ado {

// A SELECT whose string literals compared with "=" stand as "?" markers, and those
// literals' values in order: "... Where EmpID='0012' And WorkDate='2024-05-04'" becomes
// "... Where EmpID=? And WorkDate=?" with {"0012", "2024-05-04"}. A text literal and a
// marker bound to the same text compare alike (neither has an affinity or a collation of
// its own), so the statement means what the text did, and texts that differ in those values
// only share one prepared statement.
//
// Nullopt when there is nothing to lift: a statement other than SELECT, a text that has
// markers of its own, a literal left open, parentheses nested more than 63 deep, no literal
// compared with "=". Literals elsewhere (an IN list, LIMIT) stay, as do all before the FROM
// that ends the result columns, whose text names the columns.
struct LiftedLiterals {
  std::string text;
  std::vector<std::string> values;
};

KQ_API std::optional<LiftedLiterals> LiftComparedLiterals(std::string_view commandText);

}  // namespace kq::ado
