#pragma once
// Internal: evaluates formula trees with Excel's rules.
#include <memory>
#include <optional>
#include <vector>

#include "platform/basic/function_ref.h"
#include "platform/workbook/calc/calc_value.h"
#include "platform/workbook/calc/expression.h"

namespace kq::workbook {
class Workbook;
}

namespace kq::workbook::calc {

// Where the evaluator reads cells: values as stored, formulas as already calculated.
class CellSource {
 public:
  virtual ~CellSource() = default;
  virtual CellRead Read(int sheet, int row, int column) = 0;
  // The cells of `area` that hold something, in row then column order; cells left out are
  // blank.
  virtual void ForEachIn(const Area& area, FunctionRef<void(int row, int column, const CellRead&)> visit) = 0;
  // ForEachIn for reads that take every number alike, such as sums: the numbers stored in
  // `area` go to `number` without a CellRead, the other cells but blanks to `other`.
  virtual void ForEachValueIn(const Area& area, FunctionRef<void(double)> number,
                              FunctionRef<void(int row, int column, const CellRead&)> other) = 0;
};

// The cell a formula is evaluated for: relative references have been resolved already, but
// implicit intersection, ROW() and COLUMN() depend on it.
struct Place {
  int sheet = 0;
  int row = 1;
  int column = 1;
};

class Evaluator {
 public:
  Evaluator(const Workbook& book, CellSource& cells);

  // The formula's result: a number, text, logical or error (a blank reads as 0). Throws
  // NotComputable.
  Scalar Result(const Expr& formula, const Place& at);
  // The tree of defined name `name`, read once. Throws NotComputable when it cannot be read.
  const Expr& NameExpr(int name);

 private:
  Operand Eval(const Expr& e, const Place& at);
  // The expression as one value: a reference becomes the cell it shares the formula's row
  // or column with (#VALUE! when none).
  Scalar Value(const Expr& e, const Place& at);
  // Value, with an error met on the way returned instead of thrown.
  Scalar ValueOrError(const Expr& e, const Place& at);
  Scalar Intersect(const Operand& o, const Place& at);
  Scalar Binary(const Expr& e, const Place& at);
  Operand Call(const Expr& e, const Place& at);

  double Number(const Expr& e, const Place& at) { return ToNumber(Value(e, at)); }
  double Whole(const Expr& e, const Place& at);

  // SUM, AVERAGE, MIN, MAX and COUNT: numbers of references, and values given directly.
  struct Tally {
    double sum = 0;
    double min = 0;
    double max = 0;
    double count = 0;
  };
  Tally Aggregate(const Expr& call, const Place& at, bool countOnly);
  Scalar CountA(const Expr& call, const Place& at);
  Scalar Logical(const Expr& call, const Place& at, bool all);
  Scalar CountOrSumIf(const Expr& call, const Place& at, bool sum);
  Scalar VLookup(const Expr& call, const Place& at);
  Scalar Match(const Expr& call, const Place& at);
  Operand Index(const Expr& call, const Place& at);
  Scalar Text(const Expr& call, const Place& at);
  Scalar DateOf(const Expr& call, const Place& at);
  Scalar DatePart(const Expr& call, const Place& at, Function part);

  Area AreaArg(const Expr& e, const Place& at);

  const Workbook& book_;
  CellSource& cells_;
  std::vector<std::unique_ptr<Expr>> names_;
  std::vector<bool> nameRead_;
  int nameDepth_ = 0;
};

}  // namespace kq::workbook::calc
