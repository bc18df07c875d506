// The summary report: attendance summary and wage detail, one numbered row per record of
// the report table for the period, with column sums and the title.
#include "tallysheet/summary_engine.h"

#include <algorithm>

#include "module/host_components.h"
#include "module/report_context.h"
#include "module/res_string.h"
#include "platform/ado/connection.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/boxes.h"
#include "tallysheet/summary_query.h"
#include "tallysheet/summary_report_sheet.h"
#include "tallysheet/summary_rows.h"
#include "tallysheet/summary_scan.h"
#include "template/engine_run.h"

namespace kq::tallysheet {
namespace {

// A line break inside box 1038, as the host's boxes of this report have always had it.
constexpr const char* kBoxLineBreak = "\n\r";

// A path that cannot be reached names both files; any other failure its number and text.
std::string SummaryFailureText(const RuntimeError& e, const common::ExportRequest& request) {
  if (e.number() != ErrorNumber::kPathNotFound) return common::FailureText(e);
  try {
    return common::ReplaceResInContext(
        common::ResString(1038),
        {kBoxLineBreak, request.TemplatePath + kBoxLineBreak, request.OutputPath});
  } catch (const RuntimeError&) {
    return common::FailureText(e);  // no language component to fill the text
  }
}

const common::EngineEndings kSummaryEndings{1035, 1036, &SummaryFailureText};
constexpr int kTooManyRecords = 1053;
constexpr int32_t kMostSummaryRecords = 32767;

}  // namespace

Int16 ExportSummaryReport(common::ExportRequest& request) {
  common::EngineRun run(request, kSummaryEndings);
  return run.Guarded([&]() -> Int16 {
    if (!run.TemplateExists()) return Int16(common::kRunFailed);
    run.OpenCopy();

    const std::optional<SummaryLayout> scanned = ScanSummaryTemplate(run.TemplateSheet(), request);
    if (!scanned) return run.EndWithoutReport();
    const SummaryLayout& layout = *scanned;

    const common::ReportContext& context = common::Context();
    if (!context.Connection) throw RuntimeError(ErrorNumber::kObjectNotSet);
    const std::string condition = SummaryCondition(request.EmployeeIds, request.Condition);
    // Rows are numbered in 16 bits: of more records than that, one more is read, not all,
    // and they are refused before a row is written, counted, in words the user can act on.
    Ref<ado::Recordset> records = context.Connection->ExecuteAtMost(
        SummaryQueryText(layout.SelectList, context.ReportTable, condition, request.YearText,
                         request.MonthText),
        kMostSummaryRecords + 1);
    if (records->RecordCount() < 1) return run.EndNoRows();
    if (records->RecordCount() > kMostSummaryRecords) {
      records.reset();
      const int32_t counted = context.Connection
                                  ->Execute(SummaryCountText(context.ReportTable, condition,
                                                             request.YearText, request.MonthText))
                                  ->Fields("n")
                                  .ToInt32();
      ui::MsgBox(
          common::ReplaceResInContext(common::ResString(kTooManyRecords),
                                      {std::to_string(kMostSummaryRecords),
                                       std::to_string(std::max(counted, kMostSummaryRecords + 1))}),
          ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, common::BoxTitle());
      return run.EndWithoutReport();
    }

    excel::Worksheet report =
        MakeSummaryReportSheet(run, layout, context.Title, records->RecordCount());
    const Int16 written = WriteSummaryRows(report, layout, *records, run);
    records.reset();  // read to the end: its memory goes before the save needs its own
    WriteSummarySums(report, layout, written);

    run.Finish([&] {
      report.PageSetup().SetPrintTitleRows(run.TemplateSheet().PageSetup().PrintTitleRows());
    });
    run.CopyPageSetup(report);
    run.SaveReport();
    run.ShowApplication();
    run.EmptyClipboard();
    run.HideProgressBar();
    return written;
  });
}

}  // namespace kq::tallysheet
