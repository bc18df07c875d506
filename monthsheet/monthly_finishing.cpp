#include "monthsheet/monthly_finishing.h"

#include <string>

#include "export/column_address.h"
#include "monthsheet/block_walk.h"
#include "monthsheet/day_expansion.h"
#include "monthsheet/template_layout.h"
#include "platform/excel/application.h"
#include "platform/excel/h_page_breaks.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/range.h"
#include "platform/excel/window.h"
#include "platform/excel/worksheet.h"
#include "template/engine_run.h"

namespace kq::monthsheet {

void FinishMonthlyReport(common::EngineRun& run, excel::Worksheet& report,
                         const TemplateLayout& layout, const BlockShape& shape,
                         const WalkResult& walk) {
  // Down to the last row of the last block, so that no block row falls outside.
  const int lastRow = shape.Height.value() * walk.BlocksWritten.value();
  run.Finish([&] {
    report.PageSetup().SetPrintArea(
        Variant("A1:" + common::ColumnAbsRef(shape.Width.value()) + std::to_string(lastRow)));
  });
  for (int top : walk.BlockTops)
    run.Finish([&] { report.HPageBreaks().Add(report.Range("A" + std::to_string(top))); });
  run.CopyPageSetup(report);
  // Saved whole, page setup included, before the user sees it; the preview shows what was
  // saved.
  run.SaveReport();
  run.ShowApplication();
  if (layout.PreviewAndClose) {
    run.Finish([&] { report.PrintPreview(); });
    run.Finish([&] { run.Application().ActiveWindow().Close(); });
  }
  run.EmptyClipboard();
  run.HideProgressBar();
}

}  // namespace kq::monthsheet
