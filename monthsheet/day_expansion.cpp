/*
 * Turns the template's three model rows into one labelled row per day, then measures the finished
 * block. The day rows go in above the model rows in date order, each a copy of the one for its
 * weekday, so the model rows can be deleted only after the last copy. Measuring comes last because
 * the insertions and deletions move the row end mark.
 */
#include "monthsheet/day_expansion.h"

#include "module/res_string.h"
#include "monthsheet/block_limits.h"
#include "monthsheet/template_layout.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/constants.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "template/end_marks.h"

namespace kq::monthsheet {
namespace {

int ModelRowOf(const TemplateLayout& layout, Date day) {
  // Weekday() gives 1 for Sunday and 7 for Saturday.
  switch (day.Weekday()) {
    case 7:
      return layout.SaturdayRow.value();
    case 1:
      return layout.SundayRow.value();
    default:
      return layout.BaseRow.value();
  }
}

std::string DayLabel(Date day) {
  return day.Format("mm") + common::ResString(105) + day.Format("dd") + common::ResString(106);
}

}  // namespace

BlockShape ExpandDayRows(excel::Worksheet& templateSheet, const TemplateLayout& layout,
                         Date begin, Int16 dayCount) {
  if (layout.BaseRow < 1)
    throw RuntimeError(ErrorNumber::kApplication,
                       "The template has no base-point mark (" + common::ResString(103) +
                           ") above its row end mark, so it has no model row for the days");
  const int baseRow = layout.BaseRow.value();
  for (int d = 1; d <= dayCount.value(); ++d) {
    const Date day = begin.AddDays(d - 1);
    // Each day already inserted has pushed the model rows down by one. With base row 5 and
    // Saturday row 6, a Saturday on day 3 is copied from row 6 + 3 - 1 = 8 and inserted at row 7.
    const int modelRow = ModelRowOf(layout, day) + d - 1;
    const int row = baseRow + d - 1;
    templateSheet.Rows(modelRow).Copy();
    templateSheet.Rows(row).Insert(Variant(excel::xlShiftDown));
    templateSheet.Cells(row, 1).SetValue(Variant(DayLabel(day)));
  }
  // The model rows now start right below the last day, at row 35 for base row 5 and 30 days. Each
  // deletion pulls the next one up, so the same row number is deleted three times.
  for (int i = 0; i < 3; ++i)
    templateSheet.Rows(baseRow + dayCount.value()).Delete(Variant(excel::xlShiftUp));

  const std::string endMark = common::ResString(102);
  BlockShape shape;
  shape.Width = common::FindColumnEndMark(templateSheet, endMark, [&](int column, const std::string&) {
    shape.ColumnWidths.push_back(templateSheet.Columns(column).ColumnWidth().ToDouble());
  });
  shape.Height = common::FindRowEndMark(templateSheet, endMark, [&](int row, const std::string&) {
    shape.RowHeights.push_back(templateSheet.Rows(row).StoredHeight());
    shape.OutlineLevels.push_back(Int16(templateSheet.Rows(row).OutlineLevel().ToInt32()));
  });
  if (shape.Height < 1)
    throw RuntimeError(ErrorNumber::kSubscript, RowEndMarkTooLowText(dayCount.value()));
  // A width below 1 leaves the block no columns, so the widths gathered during the search are
  // dropped.
  if (shape.Width < 1) shape.ColumnWidths.clear();
  return shape;
}

}  // namespace kq::monthsheet
