#pragma once
// The template sheet grown from its three model rows to one row per day of the period, and
// the block it then holds measured for the report sheet.
#include <vector>

#include "platform/basic/checked_int.h"
#include "platform/basic/date.h"
#include "platform/excel/range.h"

namespace kq::excel {
class Worksheet;
}

namespace kq::monthsheet {

struct TemplateLayout;

// One employee's block as the expanded template sheet holds it.
struct BlockShape {
  Int16 Width = 0;   // the column before the column end mark
  Int16 Height = 0;  // the row before the row end mark
  std::vector<double> ColumnWidths;  // characters as read, [0] for column 1
  std::vector<excel::StoredRowHeight> RowHeights;  // as the sheet keeps them, [0] for row 1
  std::vector<Int16> OutlineLevels;  // Excel's levels, 1 for an ungrouped row, [0] for row 1
};

// Inserts, for each day from `begin` on, a copy of its weekday's model row (Saturday's,
// Sunday's, or the base row's) at the base row + day - 1, labelled "mm月dd日" in column 1;
// then deletes the three model rows and measures the block between the end marks again.
// Raises RuntimeError when the template has no base-point mark, or when the row end mark
// has been pushed past the rows the search reads.
BlockShape ExpandDayRows(excel::Worksheet& templateSheet, const TemplateLayout& layout,
                         Date begin, Int16 dayCount);

}  // namespace kq::monthsheet
