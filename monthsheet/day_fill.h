#pragma once
// What one row of the main query writes into its employee's block: the day's values, the
// note of a day without punches, and, once per block, the sums.
#include <string>

#include "platform/basic/checked_int.h"
#include "platform/basic/date.h"

namespace kq::ado {
class Connection;
}

namespace kq::excel {
class Worksheet;
}

namespace kq::monthsheet {

class RowFields;
struct BlockShape;
struct TemplateLayout;

// Everything the fill of one run reads besides the current row.
struct DayFill {
  const TemplateLayout& layout;
  const BlockShape& shape;
  excel::Worksheet& report;
  Date begin;
  Int16 dayCount;
  ado::Connection& connection;  // for the make-up day lookups
  std::string dateQuote;
};

// Writes the current row, read through `row` (employee `employeeId`), into its day row of block
// `block`: each day column's value (null and zero as an empty cell), and right after the
// day column numbered TotalsAfterColumn, when the punch cells B to G are all empty, the note
// in column B.
void FillDay(const DayFill& fill, const RowFields& row, const std::string& employeeId, int block);

// The sums of block `block`: every field beyond TotalsAfterColumn in the totals row, and
// every sum cell at its template row, each over the block's day rows.
void WriteBlockTotals(const DayFill& fill, int block);

}  // namespace kq::monthsheet
