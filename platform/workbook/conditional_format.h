#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/workbook/cell_range.h"
#include "platform/workbook/cell_style.h"

namespace kq::workbook {

// What a rule changes of a cell's look when it holds; what is not set stays as the cell's
// own format has it. Colours are palette indexes as in CellStyle.
struct DifferentialStyle {
  std::optional<uint16_t> fontColour;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> strikeout;
  std::optional<uint8_t> underline;  // as Font::underline
  std::optional<Fill> fill;          // a solid fill keeps its colour in `foreground`
  std::optional<Borders> borders;
  bool operator==(const DifferentialStyle&) const = default;
};

enum class ConditionKind : uint8_t {
  CellValue = 1,  // the cell's value compared by `op` with formula1 (and formula2)
  Expression,     // formula1 is true for the cell
};
enum class ConditionOperator : uint8_t {
  None = 0, Between, NotBetween, Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual
};

struct ConditionalRule {
  ConditionKind kind = ConditionKind::CellValue;
  ConditionOperator op = ConditionOperator::Between;
  std::string formula1;  // as DataValidation's formulas: text without "=", for the first cell
  std::string formula2;
  DifferentialStyle style;
  bool operator==(const ConditionalRule&) const = default;
};

// Rules on one or more areas; the first rule that holds applies. Formulas are written for
// the top-left cell of the first area.
struct ConditionalFormat {
  std::vector<CellRange> areas;
  std::vector<ConditionalRule> rules;
  bool operator==(const ConditionalFormat&) const = default;
};

}  // namespace kq::workbook
