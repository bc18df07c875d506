#include "export/column_address.h"

namespace kq::common {
namespace {

// Letters of 1..256: one letter up to 26, then two.
std::string LettersOf(int32_t column) {
  std::string out;
  if (column > 26) out += static_cast<char>('A' + (column - 1) / 26 - 1);
  out += static_cast<char>('A' + (column - 1) % 26);
  return out;
}

}  // namespace

std::string ColumnAbsRef(int32_t column) {
  if (column < 1 || column > 69) return "$BR";
  return "$" + LettersOf(column);
}

std::string ColumnLetter(int16_t column) {
  if (column < 1 || column > 256) return "IV";
  return LettersOf(column);
}

}  // namespace kq::common
