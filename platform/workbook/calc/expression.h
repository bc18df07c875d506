#pragma once
// Internal: a formula read into a tree that the calculator evaluates.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/workbook/calc/calc_value.h"
#include "platform/workbook/cell_range.h"

namespace kq::workbook {
class Workbook;
}

namespace kq::workbook::calc {

enum class Function : uint8_t {
  Abs, And, Average, Choose, Column, Concatenate, Count, CountA, CountIf, Date, Day, If, Index, Int,
  IsBlank, IsError, IsNa, IsNumber, IsText, Left, Len, Lower, Match, Max, Mid, Min, Mod, Month,
  NA, Not, Now, Or, Rept, Right, Round, RoundDown, RoundUp, Row, Sum, SumIf, Text, Today, Trim, Upper,
  VLookup, Weekday, Year
};

enum class ExprKind : uint8_t {
  Constant,   // `constant`
  Reference,  // `sheet` (-1: the formula's own) and `area`, read with AreaAt
  Name,       // the defined name `name`
  Missing,    // an argument left out, as in IF(A1,,1)
  Negate,
  Percent,
  Binary,     // `op` on args[0] and args[1]
  Call,       // `function` on `args`
};

enum class BinaryOp : uint8_t { Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Le, Gt, Ge, Range };

struct Expr {
  ExprKind kind = ExprKind::Constant;
  BinaryOp op = BinaryOp::Add;
  Function function = Function::Sum;
  int sheet = -1;
  int name = -1;  // index into Workbook::names
  // A reference's corners as written, not ordered: first row, first column, last row, last
  // column; those marked relative are offsets from the formula's cell.
  CellRange area;
  bool relative[4] = {false, false, false, false};
  Scalar constant;
  std::vector<Expr> args;
};

// The cells a reference names for a formula in (row, column).
CellRange AreaAt(const Expr& reference, int row, int column);

// Reads `formula` (with or without "=") as written on sheet `sheet` of `book`, every
// reference as it is (as a defined name holds them): sheets and defined names are looked
// up now (an unknown sheet is #REF!, an unknown name #NAME?). Throws NotComputable for what
// the calculator does not know: functions outside its list, unions, intersections, text it
// cannot read.
Expr CompileFormula(std::string_view formula, const Workbook& book, int sheet);

// Reads cell formulas with their relative references as offsets from their cell, so that
// the copies of one formula down a column or across a report, which differ only in where
// they are, are read once and share their tree.
class FormulaShapes {
 public:
  explicit FormulaShapes(const Workbook& book) : book_(book) {}
  // As CompileFormula, for the formula of (row, column) of sheet `sheet`.
  std::shared_ptr<const Expr> Compile(std::string_view formula, int sheet, int row, int column);

 private:
  const Workbook& book_;
  // By sheet and the formula's tokens with relative references as offsets; nullptr for a
  // shape that cannot be calculated.
  std::unordered_map<std::string, std::shared_ptr<const Expr>> shapes_;
  std::string key_;
};

}  // namespace kq::workbook::calc
