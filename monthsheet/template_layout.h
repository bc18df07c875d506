#pragma once
// What the scan of a monthly template yields: the block's marks, the model rows, the
// options and the placeholders, for the query, the expansion and the fill of one run.
#include <string>
#include <vector>

#include "platform/basic/checked_int.h"
#include "template/sum_cell.h"

namespace kq::monthsheet {

// A placeholder of the template: a header field (Name the column, Type the dictionary's
// FieldType) or a day column (Name its alias, Type empty), where it stood.
struct TemplateField {
  std::string Name;
  std::string Type;
  Int32 Row = 0;
  Int32 Column = 0;
  bool operator==(const TemplateField&) const = default;
};

struct TemplateLayout {
  Int16 LastColumn = Int16(-1);  // the column before the column end mark; -1 without one
  Int16 LastRow = Int16(-1);     // the row before the row end mark; -1 without one
  Int32 BaseRow = 0;             // the base-point mark's row; 0 without one
  Int16 SaturdayRow = 0;
  Int16 SundayRow = 0;
  Int32 TotalsAfterColumn = 0;  // sums go into the columns after this one
  std::string SaturdayLabel;
  std::string SundayLabel;
  bool ShowMakeUpDays = false;
  bool ShowHolidayName = false;
  bool PreviewAndClose = false;
  Int32 MonthRow = 0;  // the month cell; both 0 without one
  Int32 MonthColumn = 0;
  std::vector<TemplateField> Fields;  // header fields first, then day columns
  Int32 HeaderFieldCount = 0;
  std::vector<common::SumCell> SumCells;
  std::string SelectList;  // the main query's columns, without a trailing comma
};

}  // namespace kq::monthsheet
