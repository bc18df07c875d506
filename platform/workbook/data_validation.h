#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/workbook/cell_range.h"

namespace kq::workbook {

enum class ValidationType : uint8_t { Any = 0, WholeNumber, Decimal, List, Date, Time, TextLength, Custom };
enum class ValidationErrorStyle : uint8_t { Stop = 0, Warning, Information };
// The comparison of a value with formula1 (and formula2 for the two ranges).
enum class ValidationOperator : uint8_t {
  Between = 0, NotBetween, Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual
};

// A validation rule on one or more areas of a sheet. Formulas are text without "=", as
// Excel shows them for the top-left cell of the first area; their relative references
// move for every other cell. An explicit list is one string constant of its items joined
// by commas: "\"red,green,blue\"".
struct DataValidation {
  std::vector<CellRange> areas;
  ValidationType type = ValidationType::Any;
  ValidationOperator op = ValidationOperator::Between;
  ValidationErrorStyle errorStyle = ValidationErrorStyle::Stop;
  std::string formula1;
  std::string formula2;  // only for Between and NotBetween
  bool allowBlank = true;
  bool showDropDown = true;  // the in-cell arrow of a list
  bool showInput = false;
  bool showError = false;
  std::string promptTitle, prompt;
  std::string errorTitle, error;
  bool operator==(const DataValidation&) const = default;
};

}  // namespace kq::workbook
