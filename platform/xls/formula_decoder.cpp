/*
 * Turns a formula's postfix tokens back into its text in one pass over a stack. A single
 * dispatcher reads the tokens: operands push a piece of text with the precedence of its outermost
 * operator, and operators take pieces off, bracket those that bind too loosely and push the joined
 * text. Exactly one piece must remain at the end. Array values come from a second reader that
 * moves forward in step with the tokens, so a token owning data there has to consume it even when
 * it adds no text. Unsupported tokens and failed lookups throw FormatError.
 */
#include "platform/xls/formula_decoder.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/workbook/formula_lexer.h"
#include "platform/xls/biff_string.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/error_codes.h"
#include "platform/xls/format_error.h"
#include "platform/xls/function_table.h"
#include "platform/xls/ptg.h"

namespace kq::xls {
namespace {

using workbook::Reference;
using workbook::RefPoint;

constexpr size_t kMaxText = 16384;

std::string NumberText(double v) {
  // Whole numbers below 1e15 are written out in full; from there on the exponent form takes over,
  // as in 1E+15.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[32];
  // 15 digits are tried first for short text, and 17 only when they do not read back as the same
  // value: 0.1 stays 0.1, while the sum of 0.1 and 0.2 needs 0.30000000000000004.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  double back = std::strtod(buf, nullptr);
  if (back != v) std::snprintf(buf, sizeof buf, "%.17G", v);
  return buf;
}

std::string DeletedReference(std::optional<std::string> sheet) {
  Reference ref;
  ref.sheet = std::move(sheet);
  ref.deleted = true;
  return workbook::FormatReference(ref);
}

std::string QuoteString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += "\"\"";
    else out.push_back(c);
  }
  return out + "\"";
}

class Decoder {
 public:
  // The cell is zero-based and serves as the base of relative offsets. `links` is kept by
  // reference and must outlive the decoder.
  Decoder(std::span<const uint8_t> tokens, std::span<const uint8_t> extra,
          const FormulaLinks& links, int row, int column)
      : in_(tokens, "formula"), extra_(extra, "formula constants"), links_(links),
        row_(row), column_(column) {}

  std::string Run() {
    while (!in_.AtEnd()) Step();
    if (stack_.size() != 1)
      throw FormatError("formula leaves " + std::to_string(stack_.size()) + " values instead of one");
    return stack_.back().text;
  }

 private:
  // Token order carries precedence; other writers need not add tParen, so operands that
  // bind less tightly than their operator are bracketed in the text.
  enum Precedence {
    // A sign binds tighter than a power: the tokens 2, minus, 2, power give -2^2, read as (-2)^2,
    // while a minus applied to 2^2 gives -(2^2). Level 8, kAtom - 1, belongs to the range and
    // intersection operators.
    kUnion = 0, kComparison = 1, kConcat = 2, kAdditive = 3, kMultiplicative = 4, kPower = 5,
    kSign = 6, kPercent = 7, kAtom = 9,
  };
  struct Operand {
    std::string text;
    int precedence = kAtom;
  };

  void Push(std::string text, int precedence = kAtom) {
    stack_.push_back({std::move(text), precedence});
  }

  Operand Pop() {
    if (stack_.empty()) throw FormatError("formula token needs an operand that is missing");
    Operand o = std::move(stack_.back());
    stack_.pop_back();
    return o;
  }

  static std::string Bracketed(Operand o, bool bracket) {
    return bracket ? "(" + o.text + ")" : std::move(o.text);
  }

  RefPoint Point(uint16_t row, uint16_t colField, bool relativeToCell) {
    RefPoint p;
    bool rowRel = colField & ptg::kRowRelative;
    bool colRel = colField & ptg::kColumnRelative;
    int r = row, c = colField & 0x00FF;
    if (relativeToCell) {
      // Offsets are signed and wrap round the sheet of 65536 rows and 256 columns: in row 0, an
      // offset of 0xFFFF is -1 and gives row 65535, shown as 65536.
      if (rowRel) r = (row_ + int16_t(row)) & 0xFFFF;
      if (colRel) c = (column_ + int8_t(colField & 0xFF)) & 0xFF;
    }
    p.row = r + 1;
    p.column = c + 1;
    p.absRow = !rowRel;
    p.absColumn = !colRel;
    return p;
  }

  void PushArea(Reference ref) {
    RefPoint& a = ref.first;
    RefPoint& b = *ref.last;
    // Both ends must be absolute or relative alike, as the shortened text drops the columns and
    // with them their $ signs. A range over the entire sheet that passes this test is written as
    // rows, not columns.
    if (a.column == 1 && b.column == 256 && a.absColumn == b.absColumn) {
      a.column = b.column = 0;  // whole rows: $1:$3
    } else if (a.row == 1 && b.row == 65536 && a.absRow == b.absRow) {
      a.row = b.row = 0;  // whole columns: $A:$C
    }
    Push(workbook::FormatReference(ref));
  }

  std::optional<std::string> SheetOf(uint16_t ixti) {
    if (ixti >= links_.externSheets.size())
      throw FormatError("formula refers to EXTERNSHEET entry " + std::to_string(ixti) + " of " +
                        std::to_string(links_.externSheets.size()));
    const ExternSheetEntry& e = links_.externSheets[ixti];
    if (e.supBook != links_.selfSupBook)
      throw FormatError("formula refers to another workbook");
    // A sheet index out of range, negative included, names no sheet; callers then write a deleted
    // reference.
    if (e.firstSheet < 0 || size_t(e.firstSheet) >= links_.sheetNames.size()) return std::nullopt;
    std::string name = links_.sheetNames[e.firstSheet];
    // A span of sheets becomes one name with a colon, Jan:Mar; a last sheet out of range leaves
    // just the first.
    if (e.lastSheet != e.firstSheet && e.lastSheet >= 0 && size_t(e.lastSheet) < links_.sheetNames.size())
      name += ":" + links_.sheetNames[e.lastSheet];
    return name;
  }

  void Function(const FunctionInfo* info, uint16_t index, size_t argc) {
    if (argc > stack_.size()) throw FormatError("formula function has fewer arguments than it claims");
    std::vector<std::string> args;
    // Walks the top argc operands from the deepest up, which is the order they were written in. A
    // union needs brackets, as its comma would otherwise split it into two arguments:
    // SUM((A1,B1),C1).
    for (auto it = stack_.end() - argc; it != stack_.end(); ++it)
      args.push_back(Bracketed(std::move(*it), it->precedence == kUnion));
    stack_.resize(stack_.size() - argc);
    std::string name;
    if (index == 255) {  // add-in or macro function: its name is the first argument
      if (args.empty()) throw FormatError("formula add-in call without a name");
      name = args.front();
      args.erase(args.begin());
    } else if (info) {
      name = info->name;
    } else {
      throw FormatError("formula uses function number " + std::to_string(index) +
                        ", which is not a built-in of this format");
    }
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + args[i];
    CheckLength(text.size());
    Push(text + ")");
  }

  void ArrayConstant() {
    // Both sizes are stored less one: 2 and 0 mean three columns and one row.
    size_t cols = size_t(extra_.U8()) + 1;
    size_t rows = size_t(extra_.U16()) + 1;
    std::string text = "{";
    for (size_t r = 0; r < rows; ++r) {
      for (size_t c = 0; c < cols; ++c) {
        if (c) text += ",";
        uint8_t type = extra_.U8();
        switch (type) {
          // An empty value leaves nothing between its commas. Apart from strings, each value fills
          // 8 bytes after its type, hence the skips of 7 after a one-byte value.
          case 0x00: extra_.Skip(8); break;
          case 0x01: text += NumberText(extra_.F64()); break;
          case 0x02: text += QuoteString(ReadBiffString(extra_)); break;
          case 0x04: text += extra_.U8() ? "TRUE" : "FALSE"; extra_.Skip(7); break;
          case 0x10: text += ErrorText(extra_.U8()); extra_.Skip(7); break;
          default: throw FormatError("formula array constant has value type " + HexWord(type, 2));
        }
      }
      if (r + 1 < rows) text += ";";
    }
    Push(text + "}");
  }

  // Excel's formulas stay under 8,192 characters; far longer text comes from damage, and
  // stopping early keeps decoding linear.
  static void CheckLength(size_t size) {
    if (size > kMaxText)
      throw FormatError("formula text would be longer than " + std::to_string(kMaxText) + " characters");
  }

  // Puts text around the operand on top of the stack, bracketing an operand that binds
  // less tightly than `precedence`.
  void Wrap(const char* before, const char* after, int precedence = kAtom, int needs = 0) {
    if (stack_.empty()) throw FormatError("formula token needs an operand that is missing");
    Operand& top = stack_.back();
    CheckLength(top.text.size() + 10);
    bool bracket = top.precedence < needs;
    std::string text;
    text.reserve(top.text.size() + 10);
    text.append(before).append(bracket ? "(" : "").append(top.text).append(bracket ? ")" : "").append(after);
    top = {std::move(text), precedence};
  }

  // Operators of one level group from the left: 1-2-3 is (1-2)-3.
  void Binary(const char* op, int precedence) {
    Operand b = Pop();
    Operand a = Pop();
    CheckLength(a.text.size() + b.text.size() + 6);
    // The right side is bracketed at equal level too, so 1-(2-3) keeps its meaning; the left side
    // only when it binds less tightly.
    bool left = a.precedence < precedence, right = b.precedence <= precedence;
    if (precedence == kUnion) right = false;
    Push(Bracketed(std::move(a), left) + op + Bracketed(std::move(b), right), precedence);
  }

  void Step() {
    size_t at = in_.position();
    uint8_t t = in_.U8();
    if (t < 0x20) {
      switch (t) {
        case ptg::kAdd: return Binary("+", kAdditive);
        case ptg::kSub: return Binary("-", kAdditive);
        case ptg::kMul: return Binary("*", kMultiplicative);
        case ptg::kDiv: return Binary("/", kMultiplicative);
        case ptg::kPower: return Binary("^", kPower);
        case ptg::kConcat: return Binary("&", kConcat);
        case ptg::kLt: return Binary("<", kComparison);
        case ptg::kLe: return Binary("<=", kComparison);
        case ptg::kEq: return Binary("=", kComparison);
        case ptg::kGe: return Binary(">=", kComparison);
        case ptg::kGt: return Binary(">", kComparison);
        case ptg::kNe: return Binary("<>", kComparison);
        case ptg::kIsect: return Binary(" ", kAtom - 1);
        case ptg::kUnion: return Binary(",", kUnion);
        case ptg::kRange: return Binary(":", kAtom - 1);
        case ptg::kUplus: return Wrap("+", "", kSign, kSign);
        case ptg::kUminus: return Wrap("-", "", kSign, kSign);
        case ptg::kPercent: return Wrap("", "%", kPercent, kPercent);
        case ptg::kParen: return Wrap("(", ")");
        case ptg::kMissArg: Push(""); return;
        case ptg::kStr: Push(QuoteString(ReadBiffString(in_, true))); return;
        case ptg::kErr: Push(ErrorText(in_.U8())); return;
        case ptg::kBool: Push(in_.U8() ? "TRUE" : "FALSE"); return;
        case ptg::kInt: Push(std::to_string(in_.U16())); return;
        case ptg::kNum: {
          double v = in_.F64();
          // A negative constant counts as signed text, so a percent sign after it gives (-5)% and
          // not -5%.
          Push(NumberText(v), v < 0 ? kSign : kAtom);
          return;
        }
        case ptg::kAttr: {
          uint8_t kind = in_.U8();
          uint16_t data = in_.U16();
          // The jump table has one two-byte entry more than `data` says. Kinds other than choose
          // and sum are read over, since they leave nothing in the text.
          if (kind & ptg::kAttrChoose) in_.Skip(2 * (size_t(data) + 1));
          if (kind & ptg::kAttrSum) Wrap("SUM(", ")");
          return;
        }
        default:
          throw FormatError("formula token " + HexWord(t, 2) + " at offset " + std::to_string(at) +
                            " is not supported");
      }
    }
    // Operand tokens come in three classes that differ in the upper bits: 0x24, 0x44 and 0x64 all
    // reduce to 0x04 and share a case.
    uint8_t base = t & 0x1F;
    switch (base) {
      case ptg::kArray: in_.Skip(7); return ArrayConstant();
      case ptg::kFunc: {
        uint16_t index = in_.U16();
        const FunctionInfo* info = FindFunction(index);
        if (!info) throw FormatError("formula uses function number " + std::to_string(index) +
                                     ", which is not a built-in of this format");
        // This token carries no argument count; the table's minimum is taken as the exact number.
        return Function(info, index, info->minArgs);
      }
      case ptg::kFuncVar: {
        // The top bit of both fields is not part of the number and is masked off. A null entry
        // from the table is left to Function, which still accepts it for number 255.
        uint8_t argc = in_.U8() & 0x7F;
        uint16_t index = in_.U16() & 0x7FFF;
        return Function(FindFunction(index), index, argc);
      }
      case ptg::kName: {
        // Name numbers start at 1, so 0 is refused and number 1 is names[0].
        uint32_t index = in_.U32() & 0xFFFF;
        if (index == 0 || index > links_.names.size())
          throw FormatError("formula refers to name number " + std::to_string(index) + " of " +
                            std::to_string(links_.names.size()));
        Push(links_.names[index - 1]);
        return;
      }
      case ptg::kRef:
      case ptg::kRefN: {
        uint16_t r = in_.U16(), c = in_.U16();
        Reference ref;
        // Only the N form holds offsets from the cell; the plain form keeps absolute positions
        // even when its parts are marked relative.
        ref.first = Point(r, c, base == ptg::kRefN);
        Push(workbook::FormatReference(ref));
        return;
      }
      case ptg::kArea:
      case ptg::kAreaN: {
        uint16_t r1 = in_.U16(), r2 = in_.U16(), c1 = in_.U16(), c2 = in_.U16();
        Reference ref;
        ref.first = Point(r1, c1, base == ptg::kAreaN);
        ref.last = Point(r2, c2, base == ptg::kAreaN);
        return PushArea(ref);
      }
      case ptg::kMemArea: {
        in_.Skip(6);
        // The area list adds no text, but its data must be read past, or the next array constant
        // would start in the wrong place. Three areas take 2 + 24 bytes.
        uint16_t count = extra_.U16();
        extra_.Skip(size_t(count) * 8);
        return;
      }
      case ptg::kMemErr:
      case ptg::kMemNoMem: in_.Skip(6); return;
      case ptg::kMemFunc:
      case ptg::kMemAreaN:
      case ptg::kMemNoMemN: in_.Skip(2); return;
      case ptg::kRefErr: in_.Skip(4); Push("#REF!"); return;
      case ptg::kAreaErr: in_.Skip(8); Push("#REF!"); return;
      case ptg::kNameX: {
        uint16_t ixti = in_.U16();
        uint16_t index = in_.U16();
        in_.Skip(2);
        if (ixti >= links_.externSheets.size())
          throw FormatError("formula refers to EXTERNSHEET entry " + std::to_string(ixti));
        // Names of this workbook come from the same list as the plain name token uses; for another
        // book the number picks from that book's own external names.
        int book = links_.externSheets[ixti].supBook;
        if (book == links_.selfSupBook) {
          if (index == 0 || index > links_.names.size())
            throw FormatError("formula refers to name number " + std::to_string(index));
          Push(links_.names[index - 1]);
          return;
        }
        if (book < 0 || size_t(book) >= links_.externNames.size() || index == 0 ||
            index > links_.externNames[book].size())
          throw FormatError("formula refers to external name " + std::to_string(index));
        Push(links_.externNames[book][index - 1]);
        return;
      }
      case ptg::kRef3d: {
        uint16_t ixti = in_.U16(), r = in_.U16(), c = in_.U16();
        Reference ref;
        ref.sheet = SheetOf(ixti);
        ref.first = Point(r, c, false);
        // A missing sheet drops the whole reference, since one without a sheet would point into
        // the formula's own.
        Push(ref.sheet ? workbook::FormatReference(ref) : DeletedReference(std::nullopt));
        return;
      }
      case ptg::kArea3d: {
        uint16_t ixti = in_.U16();
        uint16_t r1 = in_.U16(), r2 = in_.U16(), c1 = in_.U16(), c2 = in_.U16();
        Reference ref;
        ref.sheet = SheetOf(ixti);
        ref.first = Point(r1, c1, false);
        ref.last = Point(r2, c2, false);
        if (!ref.sheet) {
          Push(DeletedReference(std::nullopt));
          return;
        }
        return PushArea(ref);
      }
      case ptg::kRefErr3d: {
        uint16_t ixti = in_.U16();
        in_.Skip(4);
        // The old position is dropped, but the sheet is passed on if it still exists.
        auto sheet = SheetOf(ixti);
        Push(DeletedReference(sheet));
        return;
      }
      case ptg::kAreaErr3d: {
        uint16_t ixti = in_.U16();
        in_.Skip(8);
        auto sheet = SheetOf(ixti);
        Push(DeletedReference(sheet));
        return;
      }
      default:
        throw FormatError("formula token " + HexWord(t, 2) + " at offset " + std::to_string(at) +
                          " is not supported");
    }
  }

  ByteReader in_;
  ByteReader extra_;
  const FormulaLinks& links_;
  int row_, column_;
  std::vector<Operand> stack_;
};

}  // namespace

std::string DecodeFormula(std::span<const uint8_t> tokens, std::span<const uint8_t> extra,
                          const FormulaLinks& links, int row, int column) {
  return Decoder(tokens, extra, links, row, column).Run();
}

}  // namespace kq::xls
