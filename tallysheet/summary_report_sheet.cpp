#include "tallysheet/summary_report_sheet.h"

#include "export/column_address.h"
#include "platform/excel/application.h"
#include "platform/excel/worksheet.h"
#include "template/engine_run.h"

namespace kq::tallysheet {

excel::Worksheet MakeSummaryReportSheet(common::EngineRun& run, const SummaryLayout& layout,
                                        const std::string& title, int32_t recordCount) {
  excel::Worksheet report = run.MakeReportSheet(title, layout.ColumnWidths);
  run.StartProgress(recordCount);
  run.TemplateSheet()
      .Range("A1:" + common::ColumnAbsRef(layout.LastColumn) +
             std::to_string(layout.LastRow.value()))
      .Copy();
  report.Paste(report.Range("A" + std::to_string(1)));
  // Row and column 0 name no cell: a template without a title placeholder gets no title.
  if (layout.TitleRow > 0 && layout.TitleColumn > 0)
    report.Cells(layout.TitleRow, layout.TitleColumn).SetValue(Variant(layout.TitleCellText));
  // Heights and groups as the template has them; the data rows copy the model row's.
  for (int row = 1; row <= layout.LastRow; ++row) {
    report.Rows(row).SetStoredHeight(layout.RowHeight(row));
    if (static_cast<size_t>(row) <= layout.OutlineLevels.size())
      if (const int level = layout.OutlineLevels[row - 1].value(); level > 1) report.Rows(row).SetOutlineLevel(level);
  }
  return report;
}

}  // namespace kq::tallysheet
