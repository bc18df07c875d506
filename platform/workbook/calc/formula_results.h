#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/cell_value.h"

namespace kq::workbook {

class Workbook;

// The result of one formula: a number, text, logical or error; monostate when it could not
// be calculated here and is left to the program that opens the file.
using FormulaResult = decltype(Formula::cached);

// The results of every formula of a workbook at one moment.
class KQ_API FormulaResults {
 public:
  // nullptr when (row, column) of sheet `sheet` held no formula.
  const FormulaResult* Find(size_t sheet, int row, int column) const;
  // How many formulas were calculated, and how many were left to the opening program.
  size_t calculated() const { return calculated_; }
  size_t leftOver() const { return leftOver_; }

 private:
  friend KQ_API FormulaResults CalculateFormulas(const Workbook& book);
  // By sheet: (CellKey(row, column), result), ascending.
  std::vector<std::vector<std::pair<uint64_t, FormulaResult>>> bySheet_;
  size_t calculated_ = 0;
  size_t leftOver_ = 0;
};

// Calculates every formula of `book` as Excel would, in dependency order: the functions
// and operators reports use, with Excel's rules for blanks, texts in arithmetic and errors.
// Members of a circular reference are 0, as Excel shows them without iteration. TODAY and
// NOW read the platform clock. Formulas it cannot calculate (a function it does not know,
// a union) are left without a result, as is every formula that depends on one.
KQ_API FormulaResults CalculateFormulas(const Workbook& book);

}  // namespace kq::workbook
