#pragma once
// Internal: a formula read into a tree that the calculator evaluates.
#include <string>
#include <string_view>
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
  Reference,  // `sheet` (-1: the formula's own) and `area`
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
  CellRange area;
  Scalar constant;
  std::vector<Expr> args;
};

// Reads `formula` (with or without "=") as written on sheet `sheet` of `book`: sheets and
// defined names are looked up now (an unknown sheet is #REF!, an unknown name #NAME?).
// Throws NotComputable for what the calculator does not know: functions outside its list,
// unions, intersections, text it cannot read.
Expr CompileFormula(std::string_view formula, const Workbook& book, int sheet);

}  // namespace kq::workbook::calc
