/*
 * Computes the value of one parsed formula at a given cell by walking its tree recursively. Eval
 * yields either a value or a reference not yet read; Value reduces a reference to a single cell,
 * while functions over areas read its cells through the cell source. Excel errors travel both as
 * returned scalars and as thrown ErrorValue, and Result turns either into the formula's value.
 * NotComputable passes through Result to the caller. Compiled names are kept between formulas, so
 * one evaluator can serve a whole workbook.
 */
#include "platform/workbook/calc/evaluator.h"

#include <cmath>

#include "platform/basic/clock.h"
#include "platform/basic/date.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/workbook/calc/number_text.h"
#include "platform/workbook/workbook.h"

namespace kq::workbook::calc {
namespace {

// Names may nest 32 deep; the next one ends the evaluation with NotComputable.
constexpr int kMaxNameDepth = 32;
// The longest text a cell holds; longer results are #VALUE!.
constexpr int32_t kMaxText = 32767;
// Day numbers of the 1904 date system are this much smaller.
constexpr double k1904Offset = 1462;
// Before 1 March 1900 Excel's day numbers are one less than the runtime's: Excel counts a
// 29 February 1900 that did not exist.
constexpr double kFirstSharedSerial = 61;

// Leaves the current function by exception, so code after a call, such as the next case of a
// switch, is not reached.
[[noreturn]] void Fail(CellError error) { throw ErrorValue{error}; }

// Turns an infinite or undefined result into #NUM! and negative zero into plain 0, which compares
// equal to it but could show a sign.
double Checked(double v) {
  if (!std::isfinite(v)) Fail(CellError::Num);
  return v == 0 ? 0.0 : v;
}

// 4 is the position of CellError among Scalar's alternatives; the index tests below rely on the
// same order: blank 0, number 1, text 2, logical 3.
bool IsError(const Scalar& v) { return v.index() == 4; }

// A criterion of COUNTIF and SUMIF: "<=5", "a*", 3, TRUE.
class Criterion {
 public:
  // Splits the criterion into an operator and an operand that ends up as a number, a logical or a
  // text. "<=5" becomes Le with the number 5, and "a*" becomes Eq with the text "a*". An error as
  // criterion is thrown on.
  explicit Criterion(const Scalar& c) {
    switch (c.index()) {
      case 0: operand_ = 0.0; break;  // an empty criterion cell counts as 0
      case 1:
      case 3: operand_ = c; break;
      case 4: Fail(std::get<CellError>(c));
      default: {
        std::string_view s = std::get<std::string>(c);
        // The two-character operators must come first: otherwise "<=5" would match "<" and leave
        // "=5" as its operand.
        static const std::pair<const char*, Op> kOps[] = {{"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne},
                                                          {"<", Op::Lt},  {">", Op::Gt},  {"=", Op::Eq}};
        for (const auto& [text, op] : kOps) {
          if (s.substr(0, std::char_traits<char>::length(text)) == text) {
            op_ = op;
            s.remove_prefix(std::char_traits<char>::length(text));
            break;
          }
        }
        if (auto n = NumberFromText(s)) operand_ = *n;
        else if (CompareText(s, "TRUE") == 0) operand_ = true;
        else if (CompareText(s, "FALSE") == 0) operand_ = false;
        else operand_ = std::string(s);
      }
    }
  }

  // The operand's type decides which cells can match. A cell of another type fails =, < and the
  // like but satisfies <>, so "<>5" matches texts and blanks, and the criterion 5 does not match a
  // cell holding the text "5".
  bool Matches(const CellRead& cell) const {
    bool equal = false;
    switch (operand_.index()) {
      case 1: {
        double n = std::get<double>(operand_);
        if (cell.type != CellRead::Type::Number) return op_ == Op::Ne;
        return Ordered(Compare(cell.number, n));
      }
      case 3: {
        if (cell.type != CellRead::Type::Boolean) return op_ == Op::Ne;
        return Ordered(Compare(cell.boolean, std::get<bool>(operand_)));
      }
      default: {
        const std::string& pattern = std::get<std::string>(operand_);
        // Wildcards work only for equal and not equal; the ordering operators compare the
        // pattern's characters as they are.
        if (op_ == Op::Eq || op_ == Op::Ne) {
          if (pattern.empty())
            equal = cell.type == CellRead::Type::Blank ||
                    (cell.type == CellRead::Type::Text && cell.text->empty());
          else
            equal = cell.type == CellRead::Type::Text && WildcardMatch(pattern, *cell.text);
          return op_ == Op::Eq ? equal : !equal;
        }
        if (cell.type != CellRead::Type::Text) return false;
        return Ordered(CompareText(*cell.text, pattern));
      }
    }
  }

  // Whether a cell that holds nothing matches.
  bool MatchesBlank() const { return Matches(CellRead{}); }

 private:
  enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
  // Applies the operator to the sign of a comparison, cell on the left and operand on the right.
  bool Ordered(int c) const {
    switch (op_) {
      case Op::Eq: return c == 0;
      case Op::Ne: return c != 0;
      case Op::Lt: return c < 0;
      case Op::Le: return c <= 0;
      case Op::Gt: return c > 0;
      case Op::Ge: return c >= 0;
    }
    return false;
  }
  Op op_ = Op::Eq;
  Scalar operand_;
};

// Look-up's equality: same type, texts ignoring case (with wildcards when asked), numbers
// within rounding.
bool LookupEqual(const Scalar& wanted, const CellRead& cell, bool wildcards) {
  switch (wanted.index()) {
    case 1: return cell.type == CellRead::Type::Number && ApproxEqual(cell.number, std::get<double>(wanted));
    case 2:
      if (cell.type != CellRead::Type::Text) return false;
      return wildcards ? WildcardMatch(std::get<std::string>(wanted), *cell.text)
                       : CompareText(std::get<std::string>(wanted), *cell.text) == 0;
    case 3: return cell.type == CellRead::Type::Boolean && cell.boolean == std::get<bool>(wanted);
    default: return false;
  }
}

// Sorted look-ups pass over cells of another type with this, so that a heading above a column of
// numbers does not end the search.
bool SameType(const Scalar& wanted, const CellRead& cell) {
  switch (wanted.index()) {
    case 1: return cell.type == CellRead::Type::Number;
    case 2: return cell.type == CellRead::Type::Text;
    case 3: return cell.type == CellRead::Type::Boolean;
    default: return false;
  }
}

// The tilde counts too, because a text such as "~*" must go through the pattern match for its
// escape to be undone.
bool HasWildcards(const Scalar& v) {
  return v.index() == 2 && std::get<std::string>(v).find_first_of("*?~") != std::string::npos;
}

// TRIM: blanks off both ends, runs of blanks inside down to one.
std::string TrimBlanks(std::string_view s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    // A run of blanks is written only when another character follows, and then as one, so blanks
    // at either end never appear: "  a  b " gives "a b". Tabs and other white space are kept.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

// Both lists have one slot for each defined name and are indexed by the name's number in the tree.
Evaluator::Evaluator(const Workbook& book, CellSource& cells)
    : book_(book), cells_(cells), names_(book.names.size()), nameRead_(book.names.size()) {}

// Compiles a name on first use and keeps the tree, so the returned reference stays valid for the
// evaluator's life. A failure is remembered as an empty slot and throws again on later calls
// without another attempt.
const Expr& Evaluator::NameExpr(int name) {
  size_t i = static_cast<size_t>(name);
  if (!nameRead_[i]) {
    nameRead_[i] = true;
    const DefinedName& n = book_.names[i];
    try {
      names_[i] = std::make_unique<Expr>(CompileFormula(n.formula, book_, n.sheetScope));
    } catch (const NotComputable&) {
      names_[i].reset();
    }
  }
  if (!names_[i]) throw NotComputable{};
  return *names_[i];
}

Scalar Evaluator::Result(const Expr& formula, const Place& at) {
  Scalar v;
  try {
    v = Intersect(Eval(formula, at), at);
  } catch (const ErrorValue& e) {
    return e.error;
  } catch (const RuntimeError&) {
    throw NotComputable{};  // a limit of the runtime's helpers that Excel would not meet
  }
  // A formula does not yield blank: =A1 with A1 empty gives 0.
  if (v.index() == 0) return 0.0;
  if (const double* d = std::get_if<double>(&v)) return std::isfinite(*d) ? Scalar(*d == 0 ? 0.0 : *d) : Scalar(CellError::Num);
  return v;
}

Operand Evaluator::Eval(const Expr& e, const Place& at) {
  switch (e.kind) {
    case ExprKind::Constant: return Operand{e.constant, std::nullopt};
    case ExprKind::Reference:
      // The area is passed on unread. Relative references are resolved against the cell being
      // calculated, also when they stand inside a name.
      return Operand{std::monostate{}, Area{e.sheet < 0 ? at.sheet : e.sheet, AreaAt(e, at.row, at.column)}};
    case ExprKind::Name: {
      // A name that refers to itself, directly or not, is never done.
      if (nameDepth_ >= kMaxNameDepth) throw NotComputable{};
      // Counts back down when an exception leaves this scope as well. The evaluator is used for
      // many formulas, so a depth left raised would make later ones hit the limit too early.
      struct Depth {
        int& n;
        explicit Depth(int& d) : n(++d) {}
        ~Depth() { --n; }
      } depth(nameDepth_);
      return Eval(NameExpr(e.name), at);
    }
    case ExprKind::Missing: return Operand{};
    case ExprKind::Negate: return Operand{Checked(-Number(e.args[0], at)), std::nullopt};
    case ExprKind::Percent: return Operand{Checked(Number(e.args[0], at) / 100), std::nullopt};
    case ExprKind::Binary:
      // The result is the smallest rectangle around both sides, whichever corner comes first:
      // A1:INDEX(B1:B9,3) becomes A1:B3. Both sides must be references to the same sheet.
      if (e.op == BinaryOp::Range) {
        Operand a = Eval(e.args[0], at), b = Eval(e.args[1], at);
        if (!a.area || !b.area || a.area->sheet != b.area->sheet) Fail(CellError::Value);
        const CellRange& x = a.area->range;
        const CellRange& y = b.area->range;
        return Operand{std::monostate{},
                       Area{a.area->sheet, CellRange{std::min(x.firstRow, y.firstRow), std::min(x.firstColumn, y.firstColumn),
                                                      std::max(x.lastRow, y.lastRow), std::max(x.lastColumn, y.lastColumn)}}};
      }
      return Operand{Binary(e, at), std::nullopt};
    case ExprKind::Call: return Call(e, at);
  }
  throw NotComputable{};
}

// Picks the cell of a one-column area in the formula's row, or of a one-row area in its column. In
// C5, A1:A10 reads A5; in C12 it gives #VALUE!, as does an area with several rows and columns.
// That error is returned, not thrown, and so is an error held by the cell, so callers must test
// the value.
Scalar Evaluator::Intersect(const Operand& o, const Place& at) {
  if (!o.area) return o.value;
  const Area& a = *o.area;
  const CellRange& r = a.range;
  int row = 0, column = 0;
  if (r.rows() == 1 && r.columns() == 1) {
    row = r.firstRow;
    column = r.firstColumn;
  } else if (r.columns() == 1 && at.row >= r.firstRow && at.row <= r.lastRow) {
    row = at.row;
    column = r.firstColumn;
  } else if (r.rows() == 1 && at.column >= r.firstColumn && at.column <= r.lastColumn) {
    row = r.firstRow;
    column = at.column;
  } else {
    return CellError::Value;
  }
  return ToScalar(cells_.Read(a.sheet, row, column));
}

Scalar Evaluator::Value(const Expr& e, const Place& at) { return Intersect(Eval(e, at), at); }

// Brings thrown and returned errors into one form for functions that examine errors. NotComputable
// still passes through, so ISERROR does not answer for a formula that cannot be computed.
Scalar Evaluator::ValueOrError(const Expr& e, const Place& at) {
  try {
    return Value(e, at);
  } catch (const ErrorValue& err) {
    return err.error;
  }
}

// Cuts toward zero: 2.9 becomes 2 and -1.5 becomes -1.
double Evaluator::Whole(const Expr& e, const Place& at) { return std::trunc(Number(e, at)); }

Scalar Evaluator::Binary(const Expr& e, const Place& at) {
  // Both sides are evaluated before either is converted.
  Scalar a = Value(e.args[0], at);
  Scalar b = Value(e.args[1], at);
  switch (e.op) {
    case BinaryOp::Concat: {
      std::string text = ToText(a) + ToText(b);
      // The byte size is tested first so that Len has to run only on texts of more than 32767
      // bytes.
      if (text.size() > size_t(kMaxText) && Len(text) > kMaxText) Fail(CellError::Value);
      return text;
    }
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: {
      // Compare does not accept errors. When both sides hold one, the left one wins.
      if (IsError(a)) Fail(std::get<CellError>(a));
      if (IsError(b)) Fail(std::get<CellError>(b));
      int c = Compare(a, b);
      switch (e.op) {
        case BinaryOp::Eq: return c == 0;
        case BinaryOp::Ne: return c != 0;
        case BinaryOp::Lt: return c < 0;
        case BinaryOp::Le: return c <= 0;
        case BinaryOp::Gt: return c > 0;
        default: return c >= 0;
      }
    }
    default: break;
  }
  double x = ToNumber(a);
  double y = ToNumber(b);
  switch (e.op) {
    case BinaryOp::Add: return Checked(ApproxAdd(x, y));
    // Subtraction goes through ApproxAdd as well, so that 0.1+0.2-0.3 gives exactly 0 and not a
    // rounding remainder.
    case BinaryOp::Sub: return Checked(ApproxAdd(x, -y));
    case BinaryOp::Mul: return Checked(x * y);
    case BinaryOp::Div:
      // Tested before dividing, because Checked would report the infinite quotient as #NUM!.
      if (y == 0) Fail(CellError::Div0);
      return Checked(x / y);
    case BinaryOp::Pow:
      // 0^0 is #NUM! and 0^-1 is #DIV/0!. Other undefined powers, such as a negative number to the
      // power 0.5, become #NUM! in Checked.
      if (x == 0 && y <= 0) Fail(y == 0 ? CellError::Num : CellError::Div0);
      return Checked(std::pow(x, y));
    default: throw NotComputable{};
  }
}

// For arguments that must be references. An error value is passed on as itself, so its cause is
// not lost; other values give #VALUE!.
Area Evaluator::AreaArg(const Expr& e, const Place& at) {
  Operand o = Eval(e, at);
  if (!o.area) {
    if (IsError(o.value)) Fail(std::get<CellError>(o.value));
    Fail(CellError::Value);
  }
  return *o.area;
}

// One pass serves SUM, AVERAGE, MIN, MAX and COUNT. Arguments written directly are converted,
// while texts and logicals inside an area are ignored: with the text "5" in A1, SUM("3",A1) is 3.
// With countOnly, errors are passed over instead of thrown, and only the count has meaning.
Evaluator::Tally Evaluator::Aggregate(const Expr& call, const Place& at, bool countOnly) {
  Tally t;
  auto add = [&](double v) {
    // The first value sets both bounds, so the minimum of 3 and 4 is not influenced by a starting
    // value.
    if (t.count == 0) t.min = t.max = v;
    t.min = std::min(t.min, v);
    t.max = std::max(t.max, v);
    t.sum += v;
    t.count += 1;
  };
  for (const Expr& arg : call.args) {
    if (arg.kind == ExprKind::Missing) {
      // An empty argument is a 0 that also counts toward the average: AVERAGE(4,) is 2.
      if (!countOnly) add(0);
      continue;
    }
    Operand o;
    if (countOnly) {
      try {
        o = Eval(arg, at);
      } catch (const ErrorValue&) {
        continue;
      }
    } else {
      o = Eval(arg, at);
    }
    if (o.area) {
      cells_.ForEachValueIn(*o.area, add, [&](int, int, const CellRead& cell) {
        // Numbers that formulas calculated arrive here; stored numbers went straight to add.
        if (cell.type == CellRead::Type::Number) add(cell.number);
        else if (cell.type == CellRead::Type::Error && !countOnly) Fail(cell.error);
      });
      continue;
    }
    if (countOnly) {
      const Scalar& v = o.value;
      // A direct text counts when it reads as a number, so COUNT("12","x") is 1. The 0 passed on
      // only raises the count.
      if (v.index() == 1 || v.index() == 3 || (v.index() == 2 && NumberFromText(std::get<std::string>(v))))
        add(0);
      continue;
    }
    add(ToNumber(o.value));
  }
  return t;
}

Scalar Evaluator::CountA(const Expr& call, const Place& at) {
  double count = 0;
  for (const Expr& arg : call.args) {
    if (arg.kind == ExprKind::Missing) continue;
    Operand o;
    try {
      o = Eval(arg, at);
    } catch (const ErrorValue&) {
      // An argument that fails still counts, since an error is something and not blank.
      ++count;
      continue;
    }
    if (o.area) {
      cells_.ForEachIn(*o.area, [&](int, int, const CellRead& cell) {
        if (cell.type != CellRead::Type::Blank) ++count;
      });
    } else {
      ++count;
    }
  }
  return count;
}

// Works for AND and OR, starting from TRUE and FALSE. There is no early exit: an error in a later
// argument is thrown even when the result is already settled. Texts and blanks in an area are
// skipped, and #VALUE! results when nothing at all could be read as a logical.
Scalar Evaluator::Logical(const Expr& call, const Place& at, bool all) {
  bool any = false;
  bool result = all;
  auto take = [&](bool v) {
    any = true;
    result = all ? (result && v) : (result || v);
  };
  for (const Expr& arg : call.args) {
    if (arg.kind == ExprKind::Missing) continue;
    Operand o = Eval(arg, at);
    if (o.area) {
      cells_.ForEachIn(*o.area, [&](int, int, const CellRead& cell) {
        if (cell.type == CellRead::Type::Number) take(cell.number != 0);
        else if (cell.type == CellRead::Type::Boolean) take(cell.boolean);
        else if (cell.type == CellRead::Type::Error) Fail(cell.error);
      });
    } else {
      take(ToLogical(o.value));
    }
  }
  if (!any) Fail(CellError::Value);
  return result;
}

Scalar Evaluator::CountOrSumIf(const Expr& call, const Place& at, bool sum) {
  Area range = AreaArg(call.args[0], at);
  Criterion criterion(Value(call.args[1], at));
  if (!sum) {
    double count = 0, stored = 0;
    cells_.ForEachIn(range, [&](int, int, const CellRead& cell) {
      if (cell.type == CellRead::Type::Blank) return;
      ++stored;
      if (criterion.Matches(cell)) ++count;
    });
    // Blank cells are not visited one by one but added as a number. If A1:A10 has 4 filled cells,
    // one of them 5, "<>5" matches 3 of these and 10 - 4 = 6 blanks, giving 9.
    if (criterion.MatchesBlank())
      count += double(range.range.rows()) * double(range.range.columns()) - stored;
    return count;
  }
  // The cells summed are those of the sum range, of the criteria range's size, beside the
  // cells that match.
  Area summed = range;
  if (call.args.size() > 2 && call.args[2].kind != ExprKind::Missing) {
    summed = AreaArg(call.args[2], at);
    // Only the top left cell of the sum range matters. With criteria in A1:A10 and C5 as sum
    // range, C5:C14 is summed; #REF! follows when the resized range leaves the sheet.
    summed.range.lastRow = summed.range.firstRow + range.range.rows() - 1;
    summed.range.lastColumn = summed.range.firstColumn + range.range.columns() - 1;
    if (!book_.limits().Holds(summed.range)) Fail(CellError::Ref);
  }
  // Offsets from a summed cell to its criteria cell. In the example above they are 1 - 5 = -4 and
  // 1 - 3 = -2, so C7 is tested against A3.
  int dRow = range.range.firstRow - summed.range.firstRow;
  int dColumn = range.range.firstColumn - summed.range.firstColumn;
  double total = 0;
  cells_.ForEachIn(summed, [&](int row, int column, const CellRead& cell) {
    // The walk runs over the summed cells because only numbers can add to the total and only
    // errors can spoil it. Errors count just when their criteria cell matches.
    if (cell.type != CellRead::Type::Number && cell.type != CellRead::Type::Error) return;
    bool match = (dRow == 0 && dColumn == 0 && range.sheet == summed.sheet)
                     ? criterion.Matches(cell)
                     : criterion.Matches(cells_.Read(range.sheet, row + dRow, column + dColumn));
    if (!match) return;
    if (cell.type == CellRead::Type::Error) Fail(cell.error);
    total = ApproxAdd(total, cell.number);
  });
  return total;
}

Scalar Evaluator::VLookup(const Expr& call, const Place& at) {
  Scalar wanted = Value(call.args[0], at);
  if (IsError(wanted)) Fail(std::get<CellError>(wanted));
  Area table = AreaArg(call.args[1], at);
  double column = Whole(call.args[2], at);
  // Without a fourth argument the search is approximate and expects the first column in ascending
  // order.
  bool approximate = call.args.size() < 4 || ToLogical(Value(call.args[3], at));
  // The column is checked before the search, so a bad one is reported even when the key would not
  // be found. The bound also keeps the later cast to int in range.
  if (column < 1) Fail(CellError::Value);
  if (column > table.range.columns()) Fail(CellError::Ref);
  if (wanted.index() == 0) Fail(CellError::NA);
  const CellRange& r = table.range;
  // Rows count from 1, so 0 means not found.
  int found = 0;
  bool wildcards = !approximate && HasWildcards(wanted);
  for (int row = r.firstRow; row <= r.lastRow; ++row) {
    CellRead key = cells_.Read(table.sheet, row, r.firstColumn);
    if (!approximate) {
      if (LookupEqual(wanted, key, wildcards)) {
        found = row;
        break;
      }
      continue;
    }
    if (!SameType(wanted, key)) continue;
    // Stops at the first larger key and keeps the row before it: with keys 10, 20, 30, looking for
    // 25 returns the row of 20. Among equal keys the last is taken here, whereas the exact search
    // takes the first.
    if (Compare(ToScalar(key), wanted) > 0) break;
    found = row;
  }
  if (!found) Fail(CellError::NA);
  return ToScalar(cells_.Read(table.sheet, found, r.firstColumn + int(column) - 1));
}

Scalar Evaluator::Match(const Expr& call, const Place& at) {
  Scalar wanted = Value(call.args[0], at);
  if (IsError(wanted)) Fail(std::get<CellError>(wanted));
  Area list = AreaArg(call.args[1], at);
  // An omitted or empty type means 1.
  double type = call.args.size() > 2 && call.args[2].kind != ExprKind::Missing ? Number(call.args[2], at) : 1;
  const CellRange& r = list.range;
  // The list has to be a single row or a single column; a block has no one position to return.
  if (r.rows() != 1 && r.columns() != 1) Fail(CellError::NA);
  if (wanted.index() == 0) Fail(CellError::NA);
  int n = std::max(r.rows(), r.columns());
  bool wildcards = type == 0 && HasWildcards(wanted);
  int found = 0;
  for (int i = 1; i <= n; ++i) {
    CellRead cell = r.columns() == 1 ? cells_.Read(list.sheet, r.firstRow + i - 1, r.firstColumn)
                                     : cells_.Read(list.sheet, r.firstRow, r.firstColumn + i - 1);
    if (type == 0) {
      if (LookupEqual(wanted, cell, wildcards)) {
        found = i;
        break;
      }
      continue;
    }
    if (!SameType(wanted, cell)) continue;
    int c = Compare(ToScalar(cell), wanted);
    // A positive type expects ascending values and stops at the first larger one, a negative type
    // expects descending values and stops at the first smaller one. With 30, 20, 10 and type -1,
    // looking for 15 passes 30 and 20, stops at 10 and gives 2.
    if (type > 0 ? c > 0 : c < 0) break;
    found = i;
  }
  if (!found) Fail(CellError::NA);
  // The position within the list, counted from 1, not the sheet's row or column.
  return double(found);
}

// Returns a reference, so the result can still serve as an area. A row or column of 0 keeps the
// full extent: SUM(INDEX(A1:C9,0,2)) adds B1:B9.
Operand Evaluator::Index(const Expr& call, const Place& at) {
  Area a = AreaArg(call.args[0], at);
  double row = Whole(call.args[1], at);
  double column = call.args.size() > 2 ? Whole(call.args[2], at) : 0;
  // With a one-row area the only number given is a column: for INDEX(A1:F1,3) row becomes 0 and
  // column 3, which selects C1.
  if (call.args.size() == 2 && a.range.rows() == 1) std::swap(row, column);
  if (row < 0 || column < 0) Fail(CellError::Value);
  if (row > a.range.rows() || column > a.range.columns()) Fail(CellError::Ref);
  CellRange r = a.range;
  if (row > 0) r.firstRow = r.lastRow = a.range.firstRow + int(row) - 1;
  if (column > 0) r.firstColumn = r.lastColumn = a.range.firstColumn + int(column) - 1;
  return Operand{std::monostate{}, Area{a.sheet, r}};
}

Scalar Evaluator::Text(const Expr& call, const Place& at) {
  Scalar v = Value(call.args[0], at);
  std::string code = ToText(Value(call.args[1], at));
  if (IsError(v)) Fail(std::get<CellError>(v));
  if (const std::string* s = std::get_if<std::string>(&v)) {
    // A text that reads as a number is formatted as that number; other texts go through the code's
    // treatment of text.
    auto n = NumberFromText(*s);
    if (!n) return FormatTextWithCode(*s, code);
    v = *n;
  }
  // Logicals become TRUE or FALSE whatever the code says.
  if (v.index() == 3) return ToText(v);
  auto text = FormatNumberWithCode(ToNumber(v), code);
  // A code that cannot be applied leaves the formula uncalculated instead of giving an approximate
  // text.
  if (!text) throw NotComputable{};
  return *text;
}

Scalar Evaluator::DateOf(const Expr& call, const Place& at) {
  double year = Whole(call.args[0], at), month = Whole(call.args[1], at), day = Whole(call.args[2], at);
  if (year < 0 || year >= 10000) Fail(CellError::Num);
  // Small years are counted from 1900: 24 means 1924 and 108 means 2008.
  if (year < 1900) year += 1900;
  // Keeps the casts to int below within range.
  if (std::fabs(month) > 1e6 || std::fabs(day) > 1e8) Fail(CellError::Num);
  double serial;
  try {
    serial = Date::FromYmd(int(year), int(month), int(day)).serial();
  } catch (const RuntimeError&) {
    Fail(CellError::Num);
  }
  // 28 February 1900 is 60 in the runtime and becomes 59; 1 March is 61 in both and stays. The
  // shift comes before the 1904 offset because it belongs to the 1900 numbering.
  if (serial < kFirstSharedSerial) serial -= 1;
  if (serial < 0) Fail(CellError::Num);
  if (book_.date1904) serial -= k1904Offset;
  // Checked again because dates before 1904 become negative in that system.
  if (serial < 0) Fail(CellError::Num);
  return serial;
}

Scalar Evaluator::DatePart(const Expr& call, const Place& at, Function part) {
  double serial = Number(call.args[0], at);
  // Brings the number to the 1900 numbering first; the range check and the February shift apply to
  // that.
  if (book_.date1904) serial += k1904Offset;
  if (serial < 0 || serial > 2958465.99999) Fail(CellError::Num);
  serial = std::floor(serial);
  // Day 0 and its times have no date in the runtime's calendar, so they are answered directly as
  // day 0 of January 1900.
  if (serial < 1) return part == Function::Year ? 1900.0 : part == Function::Month ? 1.0 : 0.0;
  if (serial < kFirstSharedSerial) serial += 1;
  Date d(serial);
  switch (part) {
    case Function::Year: return double(d.Year());
    case Function::Month: return double(d.Month());
    default: return double(d.Day());
  }
}

// Dispatches on the function. Arguments are indexed without a test, so the tree must already hold
// at least the required ones. Most cases wrap a scalar, while IF, CHOOSE and INDEX can pass on a
// reference.
Operand Evaluator::Call(const Expr& e, const Place& at) {
  auto value = [](Scalar v) { return Operand{std::move(v), std::nullopt}; };
  const std::vector<Expr>& args = e.args;
  switch (e.function) {
    case Function::Sum: return value(Checked(Aggregate(e, at, false).sum));
    case Function::Average: {
      Tally t = Aggregate(e, at, false);
      if (t.count == 0) Fail(CellError::Div0);
      return value(Checked(t.sum / t.count));
    }
    case Function::Count: return value(Aggregate(e, at, true).count);
    case Function::CountA: return value(CountA(e, at));
    case Function::Min: return value(Aggregate(e, at, false).min);
    case Function::Max: return value(Aggregate(e, at, false).max);
    case Function::If: {
      bool condition = ToLogical(Value(args[0], at));
      size_t chosen = condition ? 1 : 2;
      // A branch that was not written gives the condition itself: IF(A1>0,5) is FALSE when A1 is
      // 0. A branch written but empty gives 0 instead.
      if (chosen >= args.size()) return value(args.size() == 1 || condition ? Scalar(true) : Scalar(false));
      if (args[chosen].kind == ExprKind::Missing) return value(0.0);
      // Only the chosen branch is evaluated, so IF(A1=0,0,1/A1) does not fail on 0.
      return Eval(args[chosen], at);
    }
    case Function::And: return value(Logical(e, at, true));
    case Function::Or: return value(Logical(e, at, false));
    case Function::Not: return value(!ToLogical(Value(args[0], at)));
    case Function::Round:
    case Function::RoundUp:
    case Function::RoundDown: {
      double x = Number(args[0], at);
      double digits = Whole(args[1], at);
      // Bounds the digits before they are cast to int.
      if (std::fabs(digits) > 400) Fail(CellError::Num);
      Rounding mode = e.function == Function::Round ? Rounding::HalfAway
                      : e.function == Function::RoundUp ? Rounding::Up
                                                        : Rounding::Down;
      return value(Checked(RoundToDigits(x, int(digits), mode)));
    }
    case Function::Int: return value(Checked(std::floor(Number(args[0], at))));
    case Function::Abs: return value(std::fabs(Number(args[0], at)));
    case Function::Mod: {
      double x = Number(args[0], at), y = Number(args[1], at);
      if (y == 0) Fail(CellError::Div0);
      // The remainder takes the divisor's sign: MOD(-7,3) is -7 - 3 * -3 = 2.
      double r = x - y * std::floor(x / y);
      // Removes a remainder that is only rounding. 0.3/0.1 comes out just below 3, so the floor is
      // 2 and r is almost 0.1, which counts as 0; the second test catches an r that is almost 0.
      if (ApproxEqual(r, y) || ApproxEqual(r + y, y)) r = 0;
      return value(Checked(r));
    }
    case Function::SumIf: return value(CountOrSumIf(e, at, true));
    case Function::CountIf: return value(CountOrSumIf(e, at, false));
    case Function::IsError: return value(IsError(ValueOrError(args[0], at)));
    case Function::IsNa: {
      Scalar v = ValueOrError(args[0], at);
      return value(IsError(v) && std::get<CellError>(v) == CellError::NA);
    }
    case Function::IsNumber: return value(ValueOrError(args[0], at).index() == 1);
    case Function::IsText: return value(ValueOrError(args[0], at).index() == 2);
    case Function::IsBlank: {
      Scalar v;
      try {
        v = Value(args[0], at);
      } catch (const ErrorValue&) {
        return value(false);
      }
      // A formula's result is never blank; only a cell that holds nothing is.
      return value(v.index() == 0 && args[0].kind != ExprKind::Missing);
    }
    case Function::Len: return value(double(Len(ToText(Value(args[0], at)))));
    case Function::Left:
    case Function::Right: {
      std::string text = ToText(Value(args[0], at));
      double n = args.size() > 1 ? Whole(args[1], at) : 1;
      // LEFT("abc") takes one character, but LEFT("abc",) with an empty count takes none.
      if (args.size() > 1 && args[1].kind == ExprKind::Missing) n = 0;
      if (n < 0) Fail(CellError::Value);
      // Limited before the cast, which could not hold a very large count.
      int32_t count = int32_t(std::min(n, 32767.0));
      return value(e.function == Function::Left ? kq::Left(text, count) : kq::Right(text, count));
    }
    case Function::Mid: {
      std::string text = ToText(Value(args[0], at));
      double start = Whole(args[1], at), n = Whole(args[2], at);
      if (start < 1 || n < 0) Fail(CellError::Value);
      // 32768 is one past the longest text, so a limited start still lies behind any text a cell
      // can hold.
      return value(kq::Mid(text, int32_t(std::min(start, 32768.0)), int32_t(std::min(n, 32767.0))));
    }
    case Function::Lower: return value(LCase(ToText(Value(args[0], at))));
    case Function::Upper: return value(UCase(ToText(Value(args[0], at))));
    case Function::Trim: return value(TrimBlanks(ToText(Value(args[0], at))));
    case Function::Concatenate: {
      std::string out;
      for (const Expr& arg : args) out += ToText(Value(arg, at));
      if (out.size() > size_t(kMaxText) && Len(out) > kMaxText) Fail(CellError::Value);
      return value(out);
    }
    case Function::Text: return value(Text(e, at));
    case Function::VLookup: return value(VLookup(e, at));
    case Function::Match: return value(Match(e, at));
    case Function::Index: return Index(e, at);
    case Function::Row:
    case Function::Column: {
      bool row = e.function == Function::Row;
      // Without an argument the formula's own cell answers; with one, only the area's position is
      // used and no cell is read.
      if (args.empty() || args[0].kind == ExprKind::Missing) return value(double(row ? at.row : at.column));
      Area a = AreaArg(args[0], at);
      return value(double(row ? a.range.firstRow : a.range.firstColumn));
    }
    case Function::Today:
    case Function::Now: {
      double serial = e.function == Function::Today ? kq::Today().serial() : kq::Now().serial();
      return value(book_.date1904 ? serial - k1904Offset : serial);
    }
    case Function::Date: return value(DateOf(e, at));
    case Function::Year:
    case Function::Month:
    case Function::Day: return value(DatePart(e, at, e.function));
    case Function::NA: Fail(CellError::NA);
    case Function::Choose: {
      double n = Whole(args[0], at);
      if (n < 1 || n >= double(args.size())) Fail(CellError::Value);
      // Element 0 is the selector, so n indexes the choices directly. As with IF, only the chosen
      // one is evaluated and it may be a reference.
      const Expr& chosen = args[size_t(n)];
      if (chosen.kind == ExprKind::Missing) return value(0.0);
      return Eval(chosen, at);
    }
    case Function::Rept: {
      std::string text = ToText(Value(args[0], at));
      double n = Whole(args[1], at);
      if (n < 0) Fail(CellError::Value);
      // Leaves early because an empty text would pass the length check with any n, even one too
      // large for the int loop below.
      if (text.empty() || n == 0) return value(std::string());
      // Checked in double, before memory is reserved: REPT("ab",16384) would have 32768 characters
      // and gives #VALUE!.
      if (double(Len(text)) * n > kMaxText) Fail(CellError::Value);
      std::string out;
      out.reserve(text.size() * size_t(n));
      for (int i = 0; i < int(n); ++i) out += text;
      return value(out);
    }
    case Function::Weekday: {
      double serial = std::floor(Number(args[0], at));
      double type = args.size() > 1 && args[1].kind != ExprKind::Missing ? Whole(args[1], at) : 1;
      if (book_.date1904) serial += k1904Offset;
      if (serial < 0 || serial > 2958465) Fail(CellError::Num);
      if (serial < kFirstSharedSerial) serial += 1;
      int sundayFirst = Date(serial).Weekday();  // 1 = Sunday
      if (type == 1) return value(double(sundayFirst));
      // Renumbers to Monday = 1: Sunday is (1 + 5) % 7 + 1 = 7 and Monday (2 + 5) % 7 + 1 = 1.
      // Type 3 is the same count from 0, and other types are #NUM!.
      if (type == 2) return value(double((sundayFirst + 5) % 7 + 1));
      if (type == 3) return value(double((sundayFirst + 5) % 7));
      Fail(CellError::Num);
    }
  }
  throw NotComputable{};
}

}  // namespace kq::workbook::calc
