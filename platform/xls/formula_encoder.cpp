/*
 * Compiles formula text into BIFF8 tokens, which stand in postfix order: operands first, then
 * their operator or function. The Encoder strips spaces from the lexer's tokens, then Run descends
 * through Expression, Unary and Primary, which consume tokens at `pos_` and append bytes to
 * `out_`. A context letter passed down ('R' reference, 'V' value, 'A' array) selects the class of
 * the operand tokens. Values of array constants go to a separate vector given by the caller.
 * Sheets and names are written as positions in FormulaLinks, so its order must match that of the
 * file.
 */
#include "platform/xls/formula_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/error_codes.h"
#include "platform/xls/function_table.h"
#include "platform/xls/ptg.h"
#include "platform/xls/unicode_text.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::xls {
namespace {

using workbook::FormulaToken;
using workbook::FormulaTokenKind;
using workbook::Reference;
using workbook::RefPoint;

// Any letter but 'R' and 'A' gives the value class.
uint8_t ClassBits(char c) {
  switch (c) {
    case 'R': return ptg::kRefClass;
    case 'A': return ptg::kArrayClass;
    default: return ptg::kValueClass;
  }
}

// Changes ASCII letters only, so it does not depend on the locale and leaves the bytes of other
// UTF-8 characters alone.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

// A higher precedence binds tighter. `text` is compared with the whole token, so "<" does not
// match "<=" and the order of the table does not matter.
struct BinaryOp {
  const char* text;
  int precedence;
  uint8_t token;
};

// Excel's order: comparison < & < + - < * / < ^ < unary minus < % < range.
constexpr BinaryOp kBinary[] = {
    {"=", 1, ptg::kEq},  {"<>", 1, ptg::kNe},   {"<", 1, ptg::kLt},   {"<=", 1, ptg::kLe},
    {">", 1, ptg::kGt},  {">=", 1, ptg::kGe},   {"&", 2, ptg::kConcat}, {"+", 3, ptg::kAdd},
    {"-", 3, ptg::kSub}, {"*", 4, ptg::kMul},   {"/", 4, ptg::kDiv},  {"^", 5, ptg::kPower},
    {" ", 7, ptg::kIsect}, {":", 8, ptg::kRange},
};
// Lies between "^" (5) and intersection (7), so the operand of a sign may contain " " and ":" but
// ends before every other binary operator.
constexpr int kUnaryPrecedence = 6;
constexpr int kMaxDepth = 1000;
// Room for the tokens of most cell formulas (a SUM of one area takes 15 bytes), so that the
// buffer does not grow byte by byte.
constexpr size_t kTypicalSize = 64;

class Encoder {
 public:
  // `tokens`: the formula's, as the lexer reads them.
  Encoder(std::string_view formula, std::vector<FormulaToken> tokens, const FormulaLinks& links,
          FormulaUse use, std::vector<uint8_t>* constants, FormulaBase base)
      : formula_(formula), links_(links), use_(use), constants_(constants), base_(base),
        tokens_(std::move(tokens)) {
    // Spaces go, but for those between two references, which intersect them. Compacted in
    // place: the tokens are not copied.
    size_t kept = 0;
    // `kept` does not pass `i`, so no unread token is overwritten. "A1 + B2" loses both spaces,
    // "A1 B2" keeps its space as an operator. In a run of space tokens only the last can have a
    // reference after it, so at most one operator results.
    for (size_t i = 0; i < tokens_.size(); ++i) {
      FormulaToken& t = tokens_[i];
      if (t.kind != FormulaTokenKind::Space) {
        if (kept != i) tokens_[kept] = std::move(t);
        ++kept;
      } else if (kept > 0 && EndsReference(tokens_[kept - 1].kind) && i + 1 < tokens_.size() &&
                 StartsReference(tokens_[i + 1].kind)) {
        tokens_[kept++] = FormulaToken{FormulaTokenKind::Operator, " ", {}};
      }
    }
    // Cuts off the leftovers behind the compacted tokens. The vector keeps its size from here on,
    // so references into it stay valid during parsing.
    tokens_.resize(kept);
    out_.reserve(kTypicalSize);
  }

  // Can be called once per Encoder: the result is moved out and `pos_` stays at the end.
  std::vector<uint8_t> Run() {
    if (tokens_.empty()) Fail("it is empty");
    // Names and rule lists keep a reference as a reference; the other uses want its value.
    char context = use_ == FormulaUse::Name || use_ == FormulaUse::RuleList ? 'R' : 'V';
    Expression(0, context);
    if (use_ == FormulaUse::Name && Peek(FormulaTokenKind::Separator)) {
      // A list of areas, as print titles hold them: tMemFunc, the areas, tUnion.
      std::vector<uint8_t> body = std::move(out_);
      out_.clear();
      // Expression appends to `out_`, so each area is moved over to `body` and `out_` emptied
      // again. Three areas become a, b, union, c, union.
      while (Peek(FormulaTokenKind::Separator)) {
        ++pos_;
        Expression(0, context);
        body.insert(body.end(), out_.begin(), out_.end());
        out_.clear();
        body.push_back(ptg::kUnion);
      }
      // tMemFunc stands in front and states the size of what follows, so it can be written only
      // once the body is complete.
      ByteWriter w(out_);
      w.U8(ptg::kMemFunc | ptg::kRefClass);
      w.U16(uint16_t(body.size()));
      w.Bytes(body);
    }
    // Expression stops at the first token it cannot use, such as a stray ")", without failing.
    // This check turns such a rest into an error.
    if (pos_ != tokens_.size()) Fail("\"" + tokens_[pos_].text + "\" is not expected there");
    return std::move(out_);
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw RuntimeError(ErrorNumber::kApplication,
                       "Cannot write the formula \"" + std::string(formula_) + "\": " + why);
  }

  // Judged by the kind of token alone: a closing bracket counts whatever is inside it.
  static bool EndsReference(FormulaTokenKind k) {
    return k == FormulaTokenKind::Reference || k == FormulaTokenKind::Name ||
           k == FormulaTokenKind::CloseParen;
  }
  static bool StartsReference(FormulaTokenKind k) {
    return k == FormulaTokenKind::Reference || k == FormulaTokenKind::Name ||
           k == FormulaTokenKind::Function || k == FormulaTokenKind::OpenParen;
  }

  bool Peek(FormulaTokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }
  // Null for an operator outside the table, such as "%", which Expression handles itself.
  const BinaryOp* PeekBinary() const {
    if (!Peek(FormulaTokenKind::Operator)) return nullptr;
    for (const BinaryOp& op : kBinary)
      if (tokens_[pos_].text == op.text) return &op;
    return nullptr;
  }

  // Parses an operand and then every following operator of at least `minPrecedence`, leaving
  // weaker ones to the caller. In 1+2*3 the right side of "+" is read with minimum 4 and takes
  // "2*3", giving 1 2 3 * +.
  void Expression(int minPrecedence, char context) {
    // Each level of brackets, calls and signs is a level of recursion here.
    if (++depth_ > kMaxDepth) Fail("it nests more than " + std::to_string(kMaxDepth) + " levels deep");
    Unary(context, minPrecedence);
    for (;;) {
      // Percent follows its operand and binds tighter than a sign, so it applies at once to what
      // was just parsed, and repeatedly for "5%%".
      if (Peek(FormulaTokenKind::Operator) && tokens_[pos_].text == "%") {
        ++pos_;
        out_.push_back(ptg::kPercent);
        continue;
      }
      const BinaryOp* op = PeekBinary();
      if (!op || op->precedence < minPrecedence) break;
      ++pos_;
      char operandClass = op->token == ptg::kRange || op->token == ptg::kIsect ? 'R' : 'V';
      // The + 1 makes operators of equal rank group from the left: 1-2-3 gives 1 2 - 3 -, and
      // 2^3^2 is 64.
      Expression(op->precedence + 1, operandClass);
      out_.push_back(op->token);
    }
    --depth_;
  }

  void Unary(char context, int minPrecedence) {
    if (Peek(FormulaTokenKind::Operator) && (tokens_[pos_].text == "-" || tokens_[pos_].text == "+")) {
      bool minus = tokens_[pos_].text == "-";
      ++pos_;
      // Unary minus binds tighter than ^: -2^2 is 4.
      Expression(std::max(minPrecedence, kUnaryPrecedence), 'V');
      // Written after the operand. For -2^2 the operand ends before "^", so the result is 2,
      // minus, 2, power. The max above keeps a stricter limit from the caller.
      out_.push_back(minus ? ptg::kUminus : ptg::kUplus);
      return;
    }
    Primary(context);
  }

  void Primary(char context) {
    if (pos_ >= tokens_.size()) Fail("it ends where a value is expected");
    const FormulaToken& t = tokens_[pos_++];
    ByteWriter w(out_);
    switch (t.kind) {
      case FormulaTokenKind::Number: {
        char* end = nullptr;
        double v = std::strtod(t.text.c_str(), &end);
        if (end == t.text.c_str()) Fail("\"" + t.text + "\" is not a number");
        // Whole numbers from 0 to 65535 take 3 bytes, others 9 as a double: 65535 is a tInt, 65536
        // and 1.5 are tNum. The range is tested before the cast. A minus sign is a token of its
        // own and does not arrive here.
        if (v >= 0 && v <= 65535 && v == std::floor(v)) {
          w.U8(ptg::kInt);
          w.U16(uint16_t(v));
        } else {
          w.U8(ptg::kNum);
          w.F64(v);
        }
        return;
      }
      case FormulaTokenKind::String: {
        std::u16string s = Utf8ToUtf16(t.text);
        // The length field is one byte. It counts UTF-16 units, so a character outside the basic
        // plane counts twice.
        if (s.size() > 255) Fail("a text constant is longer than 255 characters");
        w.U8(ptg::kStr);
        w.U8(uint8_t(s.size()));
        // The flag byte says whether each character takes one byte or two.
        if (FitsLatin1(s)) {
          w.U8(0);
          for (char16_t c : s) w.U8(uint8_t(c));
        } else {
          w.U8(1);
          for (char16_t c : s) w.U16(uint16_t(c));
        }
        return;
      }
      case FormulaTokenKind::Boolean:
        w.U8(ptg::kBool);
        w.U8(Upper(t.text) == "TRUE" ? 1 : 0);
        return;
      case FormulaTokenKind::Error: {
        auto code = ErrorCode(t.text);
        if (!code) Fail("\"" + t.text + "\" is not an error value");
        w.U8(ptg::kErr);
        w.U8(*code);
        return;
      }
      case FormulaTokenKind::Reference: return EncodeReference(t.ref, context);
      case FormulaTokenKind::Name: return EncodeName(t.text, context);
      case FormulaTokenKind::Function: return EncodeFunction(t.text, context);
      case FormulaTokenKind::OpenParen: {
        // Inside brackets "," joins references into a union: (A1:B2,D4).
        Expression(0, context);
        while (Peek(FormulaTokenKind::Separator)) {
          ++pos_;
          Expression(0, 'R');
          out_.push_back(ptg::kUnion);
        }
        if (!Peek(FormulaTokenKind::CloseParen)) Fail("a \"(\" is not closed");
        ++pos_;
        // Does not change the value; it records the brackets so that they can be shown again.
        // (A1:B2,D4) gives area, ref, union, paren.
        out_.push_back(ptg::kParen);
        return;
      }
      case FormulaTokenKind::OpenBrace: return EncodeArray(context);
      default: Fail("\"" + t.text + "\" is not expected there");
    }
  }

  // {1,2;3,4}: the token, then the values row by row in `constants_`.
  void EncodeArray(char context) {
    // Callers pass a null `constants_` where the tokens have no room for data behind them.
    if (!constants_) Fail("an array constant cannot be held here");
    std::vector<uint8_t> values;
    ByteWriter v(values);
    size_t columns = 0, rows = 0, inRow = 0;
    for (;;) {
      // A missing value, as in {1,,2}, becomes an empty one of 9 bytes, the same size as a number.
      // "{}" therefore gives one row with one empty value.
      if (Peek(FormulaTokenKind::Separator) || Peek(FormulaTokenKind::RowSeparator) ||
          Peek(FormulaTokenKind::CloseBrace)) {
        v.U8(0x00);
        v.Zeros(8);
      } else {
        ArrayValue(v);
      }
      ++inRow;
      if (Peek(FormulaTokenKind::Separator)) {
        ++pos_;
        continue;
      }
      bool end = Peek(FormulaTokenKind::CloseBrace);
      if (!end && !Peek(FormulaTokenKind::RowSeparator)) Fail("an array constant is not closed by \"}\"");
      ++pos_;
      // The first row sets the width that the others must match.
      if (rows == 0) columns = inRow;
      else if (inRow != columns) Fail("the rows of an array constant differ in length");
      ++rows;
      inRow = 0;
      if (end) break;
    }
    // Both counts are stored less one, so 256 columns fit in one byte and 65536 rows in two.
    if (columns > 256 || rows > 65536) Fail("an array constant is larger than 256 columns by 65536 rows");
    ByteWriter w(out_);
    // An array constant is not a reference, so a reference context takes the array class.
    w.U8(ptg::kArray | (context == 'V' ? ptg::kValueClass : ptg::kArrayClass));
    w.Zeros(7);
    // Appended after the whole constant has been parsed, so several constants in one formula
    // follow each other in the order of their tokens.
    ByteWriter c(*constants_);
    c.U8(uint8_t(columns - 1));
    c.U16(uint16_t(rows - 1));
    c.Bytes(values);
  }

  // Writes one value: a type byte and its data. Operators cannot be stored in an array, so a sign
  // is folded into the number and {-1} holds -1.0.
  void ArrayValue(ByteWriter& v) {
    bool minus = false;
    if (Peek(FormulaTokenKind::Operator) && (tokens_[pos_].text == "-" || tokens_[pos_].text == "+")) {
      minus = tokens_[pos_++].text == "-";
      if (!Peek(FormulaTokenKind::Number)) Fail("a sign in an array constant is not followed by a number");
    }
    if (pos_ >= tokens_.size()) Fail("an array constant is not closed by \"}\"");
    const FormulaToken& t = tokens_[pos_++];
    switch (t.kind) {
      case FormulaTokenKind::Number: {
        char* end = nullptr;
        double d = std::strtod(t.text.c_str(), &end);
        // Whole numbers are stored as doubles too; the short integer form of Primary does not
        // exist here.
        v.U8(0x01);
        v.F64(minus ? -d : d);
        return;
      }
      case FormulaTokenKind::String: {
        std::u16string s = Utf8ToUtf16(t.text);
        if (s.size() > 255) Fail("a text constant is longer than 255 characters");
        v.U8(0x02);
        // Unlike a tStr token, the length takes two bytes and the characters are written wide even
        // when they would fit in one byte.
        v.U16(uint16_t(s.size()));
        v.U8(1);
        for (char16_t ch : s) v.U16(uint16_t(ch));
        return;
      }
      case FormulaTokenKind::Boolean:
        v.U8(0x04);
        v.U8(Upper(t.text) == "TRUE" ? 1 : 0);
        // Fills up to 9 bytes, the size of a number; the error value below does the same.
        v.Zeros(7);
        return;
      case FormulaTokenKind::Error: {
        auto code = ErrorCode(t.text);
        if (!code) Fail("\"" + t.text + "\" is not an error value");
        v.U8(0x10);
        v.U8(*code);
        v.Zeros(7);
        return;
      }
      default: Fail("\"" + t.text + "\" cannot stand in an array constant");
    }
  }

  void EncodeName(const std::string& name, char context) {
    std::string key = Upper(name);
    // The two constants may arrive as names; they are settled first, so a defined name cannot
    // replace them.
    if (key == "TRUE" || key == "FALSE") {
      out_.push_back(ptg::kBool);
      out_.push_back(key == "TRUE");
      return;
    }
    // Names of different sheets may differ only in case: the exact spelling first.
    size_t found = std::find(links_.names.begin(), links_.names.end(), name) - links_.names.begin();
    // `found` equal to the size means no match yet. The loop runs only if the exact spelling
    // failed and stops at the first name that matches without regard to case.
    for (size_t i = 0; i < links_.names.size() && found == links_.names.size(); ++i)
      if (EqualsIgnoringAsciiCase(links_.names[i], name)) found = i;
    if (found < links_.names.size()) {
      ByteWriter w(out_);
      w.U8(ptg::kName | ClassBits(context == 'V' ? 'V' : 'R'));
      // The position counts from 1.
      w.U32(uint32_t(found + 1));
      return;
    }
    Fail("\"" + name + "\" is neither a function nor a defined name");
  }

  // `key`: the function's name as the lexer gives it, upper-cased.
  void EncodeFunction(const std::string& key, char context) {
    const FunctionInfo* info = FindFunction(key);
    if (!info) Fail(key + " is not a function that Excel 97-2003 files can hold");
    if (Peek(FormulaTokenKind::OpenParen)) ++pos_;
    size_t argc = 0;
    // "()" means no arguments. Once there is a separator, each empty place counts: F(,) has two
    // missing arguments.
    if (Peek(FormulaTokenKind::CloseParen)) {
      ++pos_;
    } else {
      for (;;) {
        if (Peek(FormulaTokenKind::Separator) || Peek(FormulaTokenKind::CloseParen)) {
          out_.push_back(ptg::kMissArg);
        } else {
          // The function table decides, argument by argument, whether a reference is passed as
          // such or as its value.
          Expression(0, ArgumentClass(*info, argc));
        }
        ++argc;
        if (Peek(FormulaTokenKind::Separator)) {
          ++pos_;
          continue;
        }
        if (Peek(FormulaTokenKind::CloseParen)) {
          ++pos_;
          break;
        }
        Fail("the arguments of " + key + " are not closed by \")\"");
      }
    }
    if (argc < info->minArgs || argc > info->maxArgs)
      Fail(key + " takes " +
           (info->minArgs == info->maxArgs
                ? std::to_string(info->minArgs)
                : std::to_string(info->minArgs) + " to " + std::to_string(info->maxArgs)) +
           " arguments, not " + std::to_string(argc));
    // The result is a reference only if the function returns one and the context asks for one. A
    // function that returns a value gives 'V' in a reference context; an array context gives 'A'.
    char cls = (info->returnClass == 'R' && context == 'R') ? 'R' : (context == 'A' ? 'A' : 'V');
    ByteWriter w(out_);
    // With a fixed number of arguments the token holds no count, and a reader has to know it from
    // the function's index. Otherwise the count is written before the index.
    if (info->minArgs == info->maxArgs) {
      w.U8(ptg::kFunc | ClassBits(cls));
      w.U16(info->index);
    } else {
      w.U8(ptg::kFuncVar | ClassBits(cls));
      w.U8(uint8_t(argc));
      w.U16(info->index);
    }
  }

  // The column takes the low 8 bits, counted from 0. The relative flags of both column and row sit
  // above it, because the row field needs all its 16 bits. Relative C5 gives column 2 with both
  // flags set.
  uint16_t Column(const RefPoint& p) {
    if (p.column < 1 || p.column > 256) Fail("column " + std::to_string(p.column) + " is beyond IV");
    return uint16_t((p.column - 1) | (p.absColumn ? 0 : ptg::kColumnRelative) |
                    (p.absRow ? 0 : ptg::kRowRelative));
  }
  uint16_t Row(const RefPoint& p) {
    if (p.row < 1 || p.row > 65536) Fail("row " + std::to_string(p.row) + " is beyond 65536");
    return uint16_t(p.row - 1);
  }

  void EncodeReference(const Reference& ref, char context) {
    ByteWriter w(out_);
    int sheet = -1;
    if (ref.sheet) {
      // -1 stays for a reference without a sheet; otherwise the position in the list is what the
      // token stores.
      for (size_t i = 0; i < links_.sheetNames.size(); ++i)
        if (EqualsIgnoringAsciiCase(links_.sheetNames[i], *ref.sheet)) sheet = int(i);
      if (sheet < 0) Fail("there is no sheet named \"" + *ref.sheet + "\"");
    }
    uint8_t cls = ClassBits(context);
    bool area = ref.last.has_value();
    if (ref.deleted) {
      if (sheet >= 0) {
        w.U8((area ? ptg::kAreaErr3d : ptg::kRefErr3d) | cls);
        w.U16(uint16_t(sheet));
      } else {
        w.U8((area ? ptg::kAreaErr : ptg::kRefErr) | cls);
      }
      // Zeros replace the coordinates, so the token is as long as an intact one: two fields for a
      // cell, four for an area.
      w.Zeros(area ? 8 : 4);
      return;
    }
    RefPoint a = ref.first;
    RefPoint b = area ? *ref.last : ref.first;
    // Column 0 marks whole rows: 3:5 becomes A3:IV5. The columns are made absolute so that they
    // stay put when the formula is used in another cell.
    if (a.column == 0 || b.column == 0) {  // whole rows
      a.column = 1;
      b.column = 256;
      a.absColumn = b.absColumn = true;
      area = true;
    }
    // The same for row 0: A:A becomes A1:A65536 with absolute rows.
    if (a.row == 0 || b.row == 0) {  // whole columns
      a.row = 1;
      b.row = 65536;
      a.absRow = b.absRow = true;
      area = true;
    }
    // Tested after the filling above, so 3:5 still counts as relative through its rows. In a rule,
    // $A$1 or a reference with a sheet takes the ordinary tokens further down.
    const bool relative = !a.absRow || !a.absColumn || !b.absRow || !b.absColumn;
    if (sheet < 0 && relative && (use_ == FormulaUse::Rule || use_ == FormulaUse::RuleList)) {
      // Offsets from the base cell: rows in 16 bits, columns in the low 8 bits.
      auto row = [&](const RefPoint& p) {
        // Called for its range check; the offset below is taken from the row itself. With base row
        // 5, a relative row 3 gives -2, stored as 0xFFFE, while an absolute row is stored as its
        // number less one.
        Row(p);
        return p.absRow ? uint16_t(p.row - 1) : uint16_t(int16_t(p.row - base_.row));
      };
      auto column = [&](const RefPoint& p) {
        uint16_t field = Column(p);
        // Keeps the flags in the high byte and replaces the column by its offset modulo 256: from
        // base column 3, column A gives -2, stored as 0xFE.
        if (!p.absColumn) field = uint16_t((field & 0xFF00) | (uint8_t(int8_t(p.column - base_.column))));
        return field;
      };
      w.U8((area ? ptg::kAreaN : ptg::kRefN) | cls);
      w.U16(row(a));
      if (area) {
        // Areas hold both rows first, then both columns, here and in the ordinary tokens below.
        w.U16(row(b));
        w.U16(column(a));
        w.U16(column(b));
      } else {
        w.U16(column(a));
      }
      return;
    }
    if (sheet >= 0) {
      w.U8((area ? ptg::kArea3d : ptg::kRef3d) | cls);
      w.U16(uint16_t(sheet));
    } else {
      w.U8((area ? ptg::kArea : ptg::kRef) | cls);
    }
    if (area) {
      w.U16(Row(a));
      w.U16(Row(b));
      w.U16(Column(a));
      w.U16(Column(b));
    } else {
      w.U16(Row(a));
      w.U16(Column(a));
    }
  }

  // Used for messages only. Like `links_`, it refers to the caller's data, which must outlive the
  // Encoder.
  std::string_view formula_;
  const FormulaLinks& links_;
  FormulaUse use_;
  std::vector<uint8_t>* constants_;
  FormulaBase base_;
  std::vector<FormulaToken> tokens_;  // without spaces, but for intersections
  // The next token to read; it only moves forward, as the grammar is decided by looking at one
  // token.
  size_t pos_ = 0;
  int depth_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> EncodeFormula(std::string_view formula, const FormulaLinks& links,
                                   FormulaUse use, std::vector<uint8_t>* constants,
                                   FormulaBase base) {
  std::string why;
  std::optional<std::vector<FormulaToken>> tokens = workbook::TokenizeFormula(formula, links.limits, &why);
  // The lexer's own explanation becomes the message, without the prefix that Fail adds.
  if (!tokens) throw RuntimeError(ErrorNumber::kApplication, why);
  return Encoder(formula, std::move(*tokens), links, use, constants, base).Run();
}

// For a caller that already has the tokens. They must be as the lexer gives them, spaces included,
// or intersections are lost.
std::vector<uint8_t> EncodeFormulaTokens(std::string_view formula,
                                         std::vector<workbook::FormulaToken> tokens,
                                         const FormulaLinks& links, FormulaUse use,
                                         std::vector<uint8_t>* constants, FormulaBase base) {
  return Encoder(formula, std::move(tokens), links, use, constants, base).Run();
}

// Copies the names in the workbook's order, which fixes the positions written into tokens. After
// sheets or names are added, removed or moved, the links have to be built again.
FormulaLinks WritingLinks(const workbook::Workbook& book) {
  FormulaLinks links;
  links.limits = book.limits();
  for (size_t i = 0; i < book.SheetCount(); ++i) links.sheetNames.push_back(book.Sheet(i).name());
  for (const workbook::DefinedName& n : book.names) links.names.push_back(n.name);
  return links;
}

}  // namespace kq::xls
