#pragma once
#include <cstdint>
#include <string>

namespace kq::common {

// "$" and the letters of a 1-based column, for range addresses. Covers A to BQ; every other
// number, 70 and anything below 1 included, gives "$BR".
std::string ColumnAbsRef(int32_t column);

// The letters of a 1-based column, "A" to "IV"; a column outside 1..256 gives "IV".
std::string ColumnLetter(int16_t column);

}  // namespace kq::common
