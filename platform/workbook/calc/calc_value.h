#pragma once
// Internal: the values a calculation works with, and Excel's conversions between them.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/workbook/cell_range.h"
#include "platform/workbook/cell_value.h"

namespace kq::workbook::calc {

// Blank (an empty cell or a missing argument), number, text, logical or error.
using Scalar = std::variant<std::monostate, double, std::string, bool, CellError>;

// A rectangle of cells on one sheet, as a reference yields it.
struct Area {
  int sheet = 0;
  CellRange range;
};

// What an expression yields: a value, or a reference that functions such as SUM read as
// cells and other places read as the one cell that shares the formula's row or column.
struct Operand {
  Scalar value;
  std::optional<Area> area;
};

// An error value met where a number, text or logical was needed: it becomes the result of
// the nearest function that handles errors, else of the formula.
struct ErrorValue {
  CellError error;
};

// The formula uses what this calculator does not compute; it is left to the program that
// opens the file.
struct NotComputable {};

// A cell's value as a calculation reads it, without a copy of its text.
struct CellRead {
  enum class Type : uint8_t { Blank, Number, Text, Boolean, Error };
  Type type = Type::Blank;
  double number = 0;
  bool boolean = false;
  CellError error = CellError::Null;
  const std::string* text = nullptr;
};
Scalar ToScalar(const CellRead& cell);

// Arithmetic's reading of a value: blank 0, logicals 1 and 0, numeric texts their number.
// Throws ErrorValue (#VALUE! for other texts, or the error itself).
double ToNumber(const Scalar& value);
// Text's reading: numbers as Excel shows them in General, TRUE / FALSE, blank "".
std::string ToText(const Scalar& value);
// A condition's reading: numbers other than 0 are TRUE; "TRUE" and "FALSE" texts count.
bool ToLogical(const Scalar& value);
// A text as Excel reads a number typed into a cell: "12", " -1.5 ", "1E3", "50%", "1,234",
// dates "2024-01-31" and times "12:30"; nullopt when it is none of them.
std::optional<double> NumberFromText(std::string_view text);
// A number as text in Excel's General form, at most 15 significant digits.
std::string GeneralText(double value);

// Excel's order for comparisons: numbers < texts < logicals; texts compared ignoring
// letter case; a blank reads as 0, "" or FALSE to match the other side. -1, 0 or 1.
// Errors must have been dealt with by the caller.
int Compare(const Scalar& a, const Scalar& b);
// Text comparison ignoring letter case, as comparisons and look-ups make it.
int CompareText(std::string_view a, std::string_view b);
// Equality of two calculated numbers, blind to the last bits that rounding leaves.
bool ApproxEqual(double a, double b);
// Sums and differences that cancel to within rounding are exactly 0, as in Excel.
double ApproxAdd(double a, double b);

// Whether `text` matches `pattern` with Excel's wildcards (* ? and ~ to escape them),
// ignoring letter case.
bool WildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace kq::workbook::calc
