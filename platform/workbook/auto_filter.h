#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/workbook/cell_range.h"

namespace kq::workbook {

enum class FilterOperator : uint8_t { Less = 1, Equal, LessOrEqual, Greater, NotEqual, GreaterOrEqual };

// One comparison of a filter column: a number, or a text when `isText`.
struct FilterCondition {
  FilterOperator op = FilterOperator::Equal;
  bool isText = false;
  double number = 0;
  std::string text;
  bool operator==(const FilterCondition&) const = default;
};

struct FilterColumn {
  int column = 0;  // from the area's first column, 0-based
  std::vector<FilterCondition> conditions;  // one or two
  bool orJoined = false;                    // two conditions: either holds (else both)
  bool operator==(const FilterColumn&) const = default;
};

// The filter buttons of a sheet on the header row of `area`, which spans the header row and
// the data rows below it; columns with criteria are listed.
struct AutoFilter {
  CellRange area;
  std::vector<FilterColumn> columns;
  bool operator==(const AutoFilter&) const = default;
};

}  // namespace kq::workbook
