/*
 * Writes the cells of one block in the report: the values of a day, the note of a day without
 * punches, and the sum formulas. The row of a day follows from the block number and the date
 * alone, so nothing is carried over from earlier rows, and a date the query does not return leaves
 * its row as pasted. The block must be pasted before either entry point writes into it, since a
 * later paste would cover the values.
 */
#include "monthsheet/day_fill.h"

#include "export/column_address.h"
#include "export/export_command.h"
#include "module/res_string.h"
#include "monthsheet/day_expansion.h"
#include "monthsheet/monthly_query.h"
#include "monthsheet/row_fields.h"
#include "monthsheet/template_layout.h"
#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace kq::monthsheet {
namespace {

constexpr int kFirstPunchColumn = 2;  // B
constexpr int kLastPunchColumn = 7;   // G
constexpr int kNoteColumn = 2;        // B
constexpr const char* kNoteSeparator = "  ";

// At a height of 38 and base row 5, the days of block 0 start at row 5 and those of block 2 at row
// 81.
int FirstDayRow(const DayFill& fill, int block) {
  return block * fill.shape.Height.value() + fill.layout.BaseRow.value();
}

// Null and zero (a number, a date at the zero point, a numeric text) leave the cell empty.
Variant CellValueOf(const Variant& value) {
  if (value.IsNull() || value.Equals(Variant(0))) return Variant(std::string());
  return value;
}

bool HasNoPunches(const excel::Worksheet& report, int row) {
  // CellValueOf writes an empty text for null and zero, so an empty text counts as no punch, just
  // like an untouched cell.
  for (int column = kFirstPunchColumn; column <= kLastPunchColumn; ++column) {
    const Variant v = report.Cells(row, column).Value();
    if (!v.IsEmpty() && !(v.type() == VarType::String && v.ToString().empty())) return false;
  }
  return true;
}

std::string MonthDay(Date day) {
  return day.Format("m") + common::ResString(105) + day.Format("d") + common::ResString(106);
}

std::string NoteOf(const DayFill& fill, const RowFields& row, const std::string& employeeId,
                   Date day) {
  const TemplateLayout& layout = fill.layout;
  std::string note;
  // The parts can all appear together, in this order. Each brings its own separator, so a note
  // that is not empty starts with blanks; a null holiday name adds the separator alone.
  if (day.Weekday() == 7) note += kNoteSeparator + layout.SaturdayLabel;
  if (day.Weekday() == 1) note += kNoteSeparator + layout.SundayLabel;
  if (layout.ShowMakeUpDays) {
    if (auto makeUp = FindMakeUpDay(fill.connection, employeeId, day, fill.dateQuote))
      note += kNoteSeparator + MonthDay(makeUp->WorkDate) + common::ResString(107) +
              MonthDay(makeUp->RestDate) + common::ResString(108);
  }
  if (layout.ShowHolidayName) {
    const Variant name = row.HoliOTName();
    note += kNoteSeparator + (name.IsNull() ? std::string() : name.ToString());
  }
  return note;
}

// A formula instead of a computed number lets Excel follow later edits of the day cells. Column
// "H" with rows 5 to 34 gives "=Sum(H5:H34)".
std::string SumFormula(const std::string& column, int first, int last) {
  return "=Sum(" + column + std::to_string(first) + ":" + column + std::to_string(last) + ")";
}

}  // namespace

void FillDay(const DayFill& fill, const RowFields& row, const std::string& employeeId, int block) {
  const TemplateLayout& layout = fill.layout;
  const Date day = row.WkDate().ToDate();
  // The - 1 puts the begin date, day 1 of the period, on the block's first day row.
  const int dayRow = FirstDayRow(fill, block) + common::DayCountOf(fill.begin, day).value() - 1;
  int n = 0;
  // The fields after the header ones are the day columns; n counts them from 0, whatever sheet
  // column they stand in.
  for (size_t i = static_cast<size_t>(layout.HeaderFieldCount.value()); i < layout.Fields.size();
       ++i, ++n) {
    const TemplateField& field = layout.Fields[i];
    fill.report.Cells(dayRow, field.Column.value()).SetValue(CellValueOf(row.Field(i)));
    // The punches are read back from the report, so their fields must come no later than this one
    // in Fields. With TotalsAfterColumn at 7, the check runs once, after the eighth day column is
    // written; a template with fewer day columns gets no notes.
    if (n == layout.TotalsAfterColumn.value() && HasNoPunches(fill.report, dayRow))
      fill.report.Cells(dayRow, kNoteColumn).SetValue(Variant(NoteOf(fill, row, employeeId, day)));
  }
}

void WriteBlockTotals(const DayFill& fill, int block) {
  const TemplateLayout& layout = fill.layout;
  const int first = FirstDayRow(fill, block);
  // With 30 days from row 5, the last day row is 34 and the totals row is 35.
  const int last = first + fill.dayCount.value() - 1;
  for (const TemplateField& field : layout.Fields) {
    if (field.Column <= layout.TotalsAfterColumn) continue;
    const std::string column = common::ColumnAbsRef(field.Column.value());
    fill.report.Cells(last + 1, field.Column.value()).SetValue(Variant(SumFormula(column, first, last)));
  }
  // Here top is the row before the block, because a sum cell's row counts from 1.
  const int top = block * fill.shape.Height.value();
  for (const common::SumCell& sum : layout.SumCells)
    fill.report.Cells(top + sum.Row.value(), sum.Column.value())
        .SetValue(Variant(SumFormula(sum.ColumnText, first, last)));
}

}  // namespace kq::monthsheet
