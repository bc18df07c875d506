/*
 * Turns formula text into expression trees. The text is split into tokens, blanks are dropped, and
 * a recursive descent parser builds one Expr, with precedence climbing for the operators. Input
 * the parser can't handle ends in NotComputable, whereas an unknown name, an unknown sheet or a
 * deleted reference becomes an error constant inside a valid tree. CompileFormula keeps references
 * as written. FormulaShapes::Compile stores relative ones as offsets, so formulas that differ only
 * in position share one cached tree, and AreaAt turns the offsets back into cells for a given
 * formula position.
 */
#include "platform/workbook/calc/expression.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/basic/ascii_case.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/workbook.h"

namespace kq::workbook::calc {
namespace {

// One callable function with its accepted argument count, both bounds inclusive. Arguments left
// empty between separators count too.
struct FunctionInfo {
  const char* name;
  Function function;
  int minArgs;
  int maxArgs;
};

// Upper bound for functions with a variable argument list: a call with 31 arguments is
// NotComputable.
constexpr int kMany = 30;

// Keep the entries sorted by the bytes of the name, since Call finds them by binary search and an
// entry out of place may never be found.
constexpr FunctionInfo kFunctions[] = {
    {"ABS", Function::Abs, 1, 1},          {"AND", Function::And, 1, kMany},
    {"AVERAGE", Function::Average, 1, kMany}, {"CHOOSE", Function::Choose, 2, kMany},
    {"COLUMN", Function::Column, 0, 1},
    {"CONCATENATE", Function::Concatenate, 1, kMany}, {"COUNT", Function::Count, 0, kMany},
    {"COUNTA", Function::CountA, 1, kMany}, {"COUNTIF", Function::CountIf, 2, 2},
    {"DATE", Function::Date, 3, 3},        {"DAY", Function::Day, 1, 1},
    {"IF", Function::If, 1, 3},            {"INDEX", Function::Index, 2, 3},
    {"INT", Function::Int, 1, 1},          {"ISBLANK", Function::IsBlank, 1, 1},
    {"ISERROR", Function::IsError, 1, 1},  {"ISNA", Function::IsNa, 1, 1},
    {"ISNUMBER", Function::IsNumber, 1, 1}, {"ISTEXT", Function::IsText, 1, 1},
    {"LEFT", Function::Left, 1, 2},        {"LEN", Function::Len, 1, 1},
    {"LOWER", Function::Lower, 1, 1},      {"MATCH", Function::Match, 2, 3},
    {"MAX", Function::Max, 1, kMany},      {"MID", Function::Mid, 3, 3},
    {"MIN", Function::Min, 1, kMany},      {"MOD", Function::Mod, 2, 2},
    {"MONTH", Function::Month, 1, 1},      {"NA", Function::NA, 0, 0},
    {"NOT", Function::Not, 1, 1},          {"NOW", Function::Now, 0, 0},
    {"OR", Function::Or, 1, kMany},        {"REPT", Function::Rept, 2, 2},
    {"RIGHT", Function::Right, 1, 2},
    {"ROUND", Function::Round, 2, 2},      {"ROUNDDOWN", Function::RoundDown, 2, 2},
    {"ROUNDUP", Function::RoundUp, 2, 2},  {"ROW", Function::Row, 0, 1},
    {"SUM", Function::Sum, 1, kMany},      {"SUMIF", Function::SumIf, 2, 3},
    {"TEXT", Function::Text, 2, 2},        {"TODAY", Function::Today, 0, 0},
    {"TRIM", Function::Trim, 1, 1},        {"UPPER", Function::Upper, 1, 1},
    {"VLOOKUP", Function::VLookup, 3, 4},  {"WEEKDAY", Function::Weekday, 1, 2},
    {"YEAR", Function::Year, 1, 1},
};

// A binary operator; a higher precedence binds tighter. Percent is absent because it is a postfix
// operator, which Expression handles itself.
struct OperatorInfo {
  const char* text;
  int precedence;
  BinaryOp op;
};

// Excel's order: comparison < & < + - < * / < ^ < unary minus < % < range.
constexpr OperatorInfo kOperators[] = {
    {"=", 1, BinaryOp::Eq},   {"<>", 1, BinaryOp::Ne},     {"<", 1, BinaryOp::Lt},
    {"<=", 1, BinaryOp::Le},  {">", 1, BinaryOp::Gt},      {">=", 1, BinaryOp::Ge},
    {"&", 2, BinaryOp::Concat}, {"+", 3, BinaryOp::Add},   {"-", 3, BinaryOp::Sub},
    {"*", 4, BinaryOp::Mul},  {"/", 4, BinaryOp::Div},     {"^", 5, BinaryOp::Pow},
    {":", 8, BinaryOp::Range},
};
// Lies above ^ (5) and below the range operator (8), so a minus applies to a whole range but not
// to a power.
constexpr int kUnaryPrecedence = 6;
// Limits how many Expression calls may be active at once, so deeply nested parentheses or signs
// end in NotComputable instead of exhausting the stack.
constexpr int kMaxDepth = 200;

// Matches the whole text in any letter case; an unknown spelling gives nullopt, which Primary
// turns into NotComputable.
std::optional<CellError> ErrorOf(std::string_view text) {
  static const std::pair<const char*, CellError> kErrors[] = {
      {"#NULL!", CellError::Null}, {"#DIV/0!", CellError::Div0}, {"#VALUE!", CellError::Value},
      {"#REF!", CellError::Ref},   {"#NAME?", CellError::Name},  {"#NUM!", CellError::Num},
      {"#N/A", CellError::NA}};
  for (const auto& [name, error] : kErrors)
    if (EqualsIgnoringAsciiCase(name, text)) return error;
  return std::nullopt;
}

Expr Constant(Scalar value) {
  Expr e;
  e.constant = std::move(value);
  return e;
}

// Parses one token list once. pos_ only moves forward, and a throw leaves the parser half
// advanced, so each formula gets a new one.
class Parser {
 public:
  // `at` (row, column) makes relative references offsets from that cell; without it every
  // reference is kept as written.
  Parser(std::vector<FormulaToken> tokens, const Workbook& book, int sheet,
         std::optional<std::pair<int, int>> at)
      : book_(book), sheet_(sheet), at_(at), tokens_(std::move(tokens)) {}

  Expr Run() {
    if (tokens_.empty()) throw NotComputable{};
    Expr e = Expression(0);
    // Every token must be used. Two operands with no operator between them stop the parse early
    // and are rejected here.
    if (pos_ != tokens_.size()) throw NotComputable{};
    return e;
  }

 private:
  // Includes the bounds check, so callers may read tokens_[pos_] once this has returned true.
  bool Peek(FormulaTokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }
  bool PeekOperator(const char* text) const {
    return Peek(FormulaTokenKind::Operator) && tokens_[pos_].text == text;
  }
  const OperatorInfo* PeekBinary() const {
    if (!Peek(FormulaTokenKind::Operator)) return nullptr;
    for (const OperatorInfo& op : kOperators)
      if (tokens_[pos_].text == op.text) return &op;
    return nullptr;
  }

  // Parses an operand and then all following operators of at least minPrecedence. For 1+2*3 the
  // loop takes + at 3 and parses the right side with minimum 4, which takes in 2*3 before
  // returning.
  Expr Expression(int minPrecedence) {
    if (++depth_ > kMaxDepth) throw NotComputable{};
    Expr left = Unary(minPrecedence);
    for (;;) {
      // Taken whatever minPrecedence is, so percent sticks to the operand just read: 2^3% raises 2
      // to 3%, and -5% negates 5%.
      if (PeekOperator("%")) {
        ++pos_;
        Expr e;
        e.kind = ExprKind::Percent;
        e.args.push_back(std::move(left));
        left = std::move(e);
        continue;
      }
      const OperatorInfo* op = PeekBinary();
      if (!op || op->precedence < minPrecedence) break;
      ++pos_;
      Expr e;
      e.kind = ExprKind::Binary;
      e.op = op->op;
      e.args.push_back(std::move(left));
      // Asking for one level more makes operators of equal precedence group to the left: 8-3-2 is
      // (8-3)-2, which is 3.
      e.args.push_back(Expression(op->precedence + 1));
      left = std::move(e);
    }
    --depth_;
    return left;
  }

  Expr Unary(int minPrecedence) {
    if (PeekOperator("-") || PeekOperator("+")) {
      bool minus = tokens_[pos_].text == "-";
      ++pos_;
      // Unary minus binds tighter than ^: -2^2 is 4.
      Expr operand = Expression(std::max(minPrecedence, kUnaryPrecedence));
      // A leading plus leaves no node, so the operand's value passes through unchanged, text
      // included.
      if (!minus) return operand;
      Expr e;
      e.kind = ExprKind::Negate;
      e.args.push_back(std::move(operand));
      return e;
    }
    return Primary();
  }

  Expr Primary() {
    if (pos_ >= tokens_.size()) throw NotComputable{};
    // The reference stays valid through the nested calls below because tokens_ isn't changed while
    // parsing.
    const FormulaToken& t = tokens_[pos_++];
    switch (t.kind) {
      case FormulaTokenKind::Number: {
        char* end = nullptr;
        double v = std::strtod(t.text.c_str(), &end);
        if (end == t.text.c_str()) throw NotComputable{};
        return Constant(v);
      }
      case FormulaTokenKind::String: return Constant(t.text);
      case FormulaTokenKind::Boolean: return Constant(EqualsIgnoringAsciiCase(t.text, "TRUE"));
      case FormulaTokenKind::Error: {
        auto error = ErrorOf(t.text);
        if (!error) throw NotComputable{};
        return Constant(*error);
      }
      case FormulaTokenKind::Reference: return ReferenceOf(t.ref);
      case FormulaTokenKind::Name: return NameOf(t.text);
      case FormulaTokenKind::Function: return Call(t.text);
      // Parentheses leave no node of their own; the grouping survives only in the shape of the
      // tree.
      case FormulaTokenKind::OpenParen: {
        Expr e = Expression(0);
        if (!Peek(FormulaTokenKind::CloseParen)) throw NotComputable{};  // a union, or unclosed
        ++pos_;
        return e;
      }
      default: throw NotComputable{};
    }
  }

  // Builds a reference whose corners are absolute positions or, when at_ is set, offsets from the
  // formula's cell for the parts not marked absolute.
  Expr ReferenceOf(const Reference& ref) {
    Expr e;
    e.kind = ExprKind::Reference;
    if (ref.sheet) {
      e.sheet = book_.FindSheet(*ref.sheet);
      if (e.sheet < 0) return Constant(CellError::Ref);
    }
    if (ref.deleted) return Constant(CellError::Ref);
    RefPoint a = ref.first;
    RefPoint b = ref.last ? *ref.last : ref.first;
    // Column 0 marks a reference to whole rows, so 2:3 becomes columns 1 to the sheet's limit.
    // These bounds are made absolute, or the loop below would shift them by the formula's column.
    if (a.column == 0 || b.column == 0) {  // whole rows
      a.column = 1;
      b.column = book_.limits().columns;
      a.absColumn = b.absColumn = true;
    }
    if (a.row == 0 || b.row == 0) {  // whole columns
      a.row = 1;
      b.row = book_.limits().rows;
      a.absRow = b.absRow = true;
    }
    e.area = CellRange{a.row, a.column, b.row, b.column};
    if (at_) {
      const auto [row, column] = *at_;
      int* corners[4] = {&e.area.firstRow, &e.area.firstColumn, &e.area.lastRow, &e.area.lastColumn};
      const bool absolute[4] = {a.absRow, a.absColumn, b.absRow, b.absColumn};
      // Even indexes are rows and odd ones columns. For a formula in row 5, column 3, the relative
      // reference A4 is stored as row -1, column -2.
      for (int i = 0; i < 4; ++i) {
        if (absolute[i]) continue;
        e.relative[i] = true;
        *corners[i] -= i % 2 == 0 ? row : column;
      }
    }
    return e;
  }

  // A name scoped to the formula's own sheet wins over a workbook-wide one, wherever it stands in
  // the list; among workbook-wide names the first match counts. The tree keeps the index into
  // book_.names and so depends on that list's order.
  Expr NameOf(const std::string& text) {
    int global = -1;
    for (size_t i = 0; i < book_.names.size(); ++i) {
      const DefinedName& n = book_.names[i];
      if (!EqualsIgnoringAsciiCase(n.name, text)) continue;
      if (n.sheetScope == sheet_ && sheet_ >= 0) {
        global = int(i);
        break;
      }
      if (n.sheetScope < 0 && global < 0) global = int(i);
    }
    if (global < 0) return Constant(CellError::Name);
    Expr e;
    e.kind = ExprKind::Name;
    e.name = global;
    return e;
  }

  // Parses the parenthesized arguments after a function name. The lookup is case-sensitive and
  // finds only the upper-case spellings in the table.
  Expr Call(const std::string& name) {
    // The table is in alphabetical order.
    auto it = std::lower_bound(std::begin(kFunctions), std::end(kFunctions), name,
                               [](const FunctionInfo& f, const std::string& n) { return n.compare(f.name) > 0; });
    if (it == std::end(kFunctions) || name != it->name) throw NotComputable{};
    const FunctionInfo* info = &*it;
    Expr e;
    e.kind = ExprKind::Call;
    e.function = info->function;
    if (!Peek(FormulaTokenKind::OpenParen)) throw NotComputable{};
    ++pos_;
    // Handled apart from the loop, which would otherwise record one missing argument: NOW() must
    // have none to pass the count check.
    if (Peek(FormulaTokenKind::CloseParen)) {
      ++pos_;
    } else {
      for (;;) {
        // An empty position keeps its place as a Missing node: IF(A1,,2) has three arguments, and
        // SUM(1,) has two.
        if (Peek(FormulaTokenKind::Separator) || Peek(FormulaTokenKind::CloseParen)) {
          Expr missing;
          missing.kind = ExprKind::Missing;
          e.args.push_back(std::move(missing));
        } else {
          e.args.push_back(Expression(0));
        }
        if (Peek(FormulaTokenKind::Separator)) {
          ++pos_;
          continue;
        }
        if (Peek(FormulaTokenKind::CloseParen)) {
          ++pos_;
          break;
        }
        throw NotComputable{};
      }
    }
    int argc = int(e.args.size());
    if (argc < info->minArgs || argc > info->maxArgs) throw NotComputable{};
    return e;
  }

  const Workbook& book_;
  int sheet_;
  std::optional<std::pair<int, int>> at_;
  std::vector<FormulaToken> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// The formula's tokens without the blanks between them; NotComputable when unreadable.
std::vector<FormulaToken> Tokens(std::string_view formula, const SheetLimits& limits) {
  std::optional<std::vector<FormulaToken>> tokens = TokenizeFormula(formula, limits);
  if (!tokens) throw NotComputable{};
  std::erase_if(*tokens, [](const FormulaToken& t) { return t.kind == FormulaTokenKind::Space; });
  return std::move(*tokens);
}

// Prefixes the length, as in 3:SUM, so that text containing the key's own separators can't be
// mistaken for a token boundary.
void AppendCounted(std::string& key, std::string_view text) {
  key += std::to_string(text.size());
  key += ':';
  key += text;
}

}  // namespace

// Resolves a reference for the formula in the given cell: the stored row -1, column -2 gives A5
// for row 6, column 3.
CellRange AreaAt(const Expr& e, int row, int column) {
  int corners[4] = {e.area.firstRow, e.area.firstColumn, e.area.lastRow, e.area.lastColumn};
  for (int i = 0; i < 4; ++i)
    if (e.relative[i]) corners[i] += i % 2 == 0 ? row : column;
  // Corners can cross once shifted. A1:A$5 written in row 1 has row corners 8 and 5 when used from
  // row 8, and is returned as rows 5 to 8.
  return CellRange{std::min(corners[0], corners[2]), std::min(corners[1], corners[3]),
                   std::max(corners[0], corners[2]), std::max(corners[1], corners[3])};
}

// With no formula position given, relative references aren't turned into offsets.
Expr CompileFormula(std::string_view formula, const Workbook& book, int sheet) {
  return Parser(Tokens(formula, book.limits()), book, sheet, std::nullopt).Run();
}

// Returns a tree shared by all formulas of the same shape, hence const. The caller supplies its
// own row and column when resolving references through AreaAt.
std::shared_ptr<const Expr> FormulaShapes::Compile(std::string_view formula, int sheet, int row,
                                                   int column) {
  // The shape: every token as written, but relative rows and columns as offsets. Made as
  // the lexer reads the tokens: only a shape not met before needs them as a list.
  struct Shape : FormulaTokenSink {
    std::string& key;
    int row;
    int column;
    Shape(std::string& k, int r, int c) : key(k), row(r), column(c) {}
    void Token(FormulaTokenKind kind, std::string_view text, const Reference& r) override {
      if (kind == FormulaTokenKind::Space) return;
      key += '|';
      // The kind is part of the key, so the number 1 and the string "1" get different shapes.
      key += char('a' + int(kind));
      if (kind != FormulaTokenKind::Reference) {
        AppendCounted(key, text);
        return;
      }
      if (r.sheet) AppendCounted(key, *r.sheet);
      if (r.deleted) {
        key += '#';
        return;
      }
      // The marker separates positions from offsets. In row 5, column 3, A4 gives ~-1~-2, the same
      // as A5 in row 6, while $A$4 gives $4$1 from any cell.
      auto point = [&](const RefPoint& p) {
        key += p.absRow ? '$' : '~';
        key += std::to_string(p.row == 0 ? 0 : (p.absRow ? p.row : p.row - row));
        key += p.absColumn ? '$' : '~';
        key += std::to_string(p.column == 0 ? 0 : (p.absColumn ? p.column : p.column - column));
      };
      point(r.first);
      if (r.last) {
        key += ':';
        point(*r.last);
      }
    }
  } shape(key_, row, column);
  key_.clear();
  // The sheet belongs to the key because the same name can resolve to a different definition on
  // another sheet.
  key_ += std::to_string(sheet);
  if (!ReadFormulaTokens(formula, book_.limits(), shape)) throw NotComputable{};
  auto [it, added] = shapes_.try_emplace(key_);
  if (added) {
    try {
      it->second = std::make_shared<const Expr>(
          Parser(Tokens(formula, book_.limits()), book_, sheet, std::make_pair(row, column)).Run());
    } catch (const NotComputable&) {
      // A failed parse is cached as a null tree, so later formulas of this shape are refused
      // without being parsed again. The check below throws for the first failure and for the
      // repeats alike.
      it->second = nullptr;
    }
  }
  if (!it->second) throw NotComputable{};
  return it->second;
}

}  // namespace kq::workbook::calc
