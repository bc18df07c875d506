#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::workbook {

// One end of a reference. Row and column are 1-based; 0 marks the part a whole-row
// ("$1:$3") or whole-column ("A:C") reference leaves out.
struct RefPoint {
  int row = 0;
  int column = 0;
  bool absRow = false;
  bool absColumn = false;
  bool operator==(const RefPoint&) const = default;
};

// A cell, area, whole-row or whole-column reference, optionally sheet-qualified
// ("Sheet1!A1", "'My sheet'!$A$1:$B$2"). `deleted` marks a reference that became #REF!.
struct Reference {
  std::optional<std::string> sheet;  // unquoted sheet name
  RefPoint first;
  std::optional<RefPoint> last;  // present for areas, row and column ranges
  bool deleted = false;
  bool operator==(const Reference&) const = default;
};

enum class FormulaTokenKind {
  Number,     // 12, 1.5, 1E3
  String,     // "text" (text holds the unquoted value)
  Boolean,    // TRUE, FALSE
  Error,      // #REF!, #N/A, ...
  Reference,  // see `ref`
  Function,   // a name directly followed by "(": text is the name, upper-cased
  Name,       // a defined name
  Operator,   // + - * / ^ & = <> < > <= >= % and the range and union operators
  OpenParen,
  CloseParen,
  Separator,  // the argument separator ","
  Space,      // white space, kept so that a formula reads back as written; between two
              // references it is the intersection operator
  OpenBrace,     // "{" and "}" around an array constant such as {1,2;3,4}
  CloseBrace,
  RowSeparator,  // ";" between the rows of an array constant
};

struct FormulaToken {
  FormulaTokenKind kind;
  std::string text;  // the token as written (for String, the value without quotes)
  Reference ref;     // for Reference tokens
  bool operator==(const FormulaToken&) const = default;
};

// Splits a formula (with or without its leading "=") into tokens; nullopt when a character
// starts no token, and then `why`, when given, names the formula and that character's place.
// A reference names a cell within `limits`: beyond them "XFD1" is a name.
KQ_API std::optional<std::vector<FormulaToken>> TokenizeFormula(std::string_view formula,
                                                                const SheetLimits& limits,
                                                                std::string* why = nullptr);

// Receives a formula's tokens one by one as the lexer reads them, for readers that keep
// nothing of most tokens (how far a formula reaches, the shape of a formula): no list of
// tokens is made. `text` and `ref` are what FormulaToken would hold; both last for the call.
class FormulaTokenSink {
 public:
  virtual void Token(FormulaTokenKind kind, std::string_view text, const Reference& ref) = 0;

 protected:
  ~FormulaTokenSink() = default;
};

// TokenizeFormula's reading, each token handed to `sink`: false where TokenizeFormula gives
// nullopt, once the tokens before the fault have been handed on.
KQ_API bool ReadFormulaTokens(std::string_view formula, const SheetLimits& limits, FormulaTokenSink& sink,
                              std::string* why = nullptr);

// Writes tokens back as formula text (without "="); references in A1 style with their "$".
KQ_API std::string FormatFormula(const std::vector<FormulaToken>& tokens);

// A reference as text: "A1", "$A$1:$B$2", "$1:$3", "Sheet1!A1", "'My sheet'!A1", "#REF!".
KQ_API std::string FormatReference(const Reference& ref);

// Column letters: 1 -> "A", 256 -> "IV", 16384 -> "XFD"; and back (0 when not a column
// within `limits`).
KQ_API std::string ColumnName(int column);
KQ_API int ColumnNumber(std::string_view letters, const SheetLimits& limits);

}  // namespace kq::workbook
