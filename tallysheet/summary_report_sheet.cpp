#include "tallysheet/summary_report_sheet.h"

#include "common/column_address.h"
#include "common/res_string.h"
#include "platform/excel/constants.h"
#include "platform/excel/workbook.h"
#include "platform/excel/application.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/progress_bar.h"

namespace kq::tallysheet {

excel::Worksheet MakeSummaryReportSheet(excel::Worksheet& templateSheet, const SummaryLayout& layout,
                                        const std::string& title, int32_t recordCount,
                                        ui::ProgressBar* progressBar) {
  templateSheet.SetName(common::ResString(1036));
  templateSheet.Copy(templateSheet);
  excel::Worksheet report = templateSheet.Parent().ActiveSheet();
  report.SetName(title);
  report.Rows("1:200").Delete(Variant(int32_t{excel::xlShiftUp}));
  for (int column = 1; column <= layout.LastColumn; ++column)
    report.Columns(column).SetColumnWidth(layout.ColumnWidth(column));
  if (progressBar) {
    progressBar->SetMax(static_cast<double>(recordCount) + 1);
    progressBar->SetMin(0);
    progressBar->SetValue(0);
    progressBar->SetVisible(true);
  }
  templateSheet.Range("A1:" + common::ColumnAbsRef(layout.LastColumn) +
                      std::to_string(layout.LastRow.value()))
      .Copy();
  report.Paste(report.Range("A" + std::to_string(1)));
  // Row and column 0 name no cell: a template without a title placeholder gets no title.
  if (layout.TitleRow > 0 && layout.TitleColumn > 0)
    report.Cells(layout.TitleRow, layout.TitleColumn).SetValue(Variant(layout.TitleCellText));
  for (int row = 1; row <= layout.LastRow; ++row)
    report.Rows(row).SetRowHeight(layout.RowHeight(row));
  return report;
}

}  // namespace kq::tallysheet
