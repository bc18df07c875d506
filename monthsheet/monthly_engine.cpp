// The monthly report engine: the frame of a run, step by step. The scan, the query, the
// expansion, the walk and the finishing each live in their own file.
#include "monthsheet/monthly_engine.h"

#include "module/report_context.h"
#include "module/res_string.h"
#include "monthsheet/block_limits.h"
#include "monthsheet/block_walk.h"
#include "monthsheet/day_expansion.h"
#include "monthsheet/day_fill.h"
#include "monthsheet/monthly_finishing.h"
#include "monthsheet/monthly_query.h"
#include "monthsheet/monthly_scan.h"
#include "platform/ado/connection.h"
#include "platform/ado/read_snapshot.h"
#include "platform/ado/recordset.h"
#include "platform/basic/runtime_error.h"
#include "platform/ui/boxes.h"
#include "template/engine_run.h"

namespace kq::monthsheet {
namespace {

const common::EngineEndings kMonthlyEndings{
    .noRowsText = 1032, .templateSheetName = 1033, .failureText = nullptr};
constexpr int kReportName = 1015;
constexpr int kEndBeforeBegin = 1040;

// A period that ends before it begins has no day to form a block from.
bool PeriodHasDays(const common::ExportRequest& request) {
  if (request.DayCount >= 1) return true;
  ui::MsgBox(common::ResString(kEndBeforeBegin), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None,
             common::BoxTitle());
  return false;
}

ado::Connection& ContextConnection() {
  ado::Connection* connection = common::Context().Connection.get();
  if (!connection) throw RuntimeError(ErrorNumber::kObjectNotSet);
  return *connection;
}

}  // namespace

Int16 ExportMonthlyReport(common::ExportRequest& request) {
  common::EngineRun run(request, kMonthlyEndings);
  return run.Guarded([&]() -> Int16 {
    if (!run.TemplateExists() || !PeriodHasDays(request)) return common::kRunFailed;
    run.OpenCopy();

    std::optional<TemplateLayout> layout =
        ScanMonthlyTemplate(run.TemplateSheet(), request.ReportTableName);
    if (!layout) return run.EndWithoutReport();
    // What the query's rows could never fit is refused before they are read.
    if (const auto text = TooTallBlockText(*layout, request.DayCount.value()))
      throw RuntimeError(ErrorNumber::kSubscript, *text);
    const int32_t chosen = static_cast<int32_t>(request.EmployeeIds.size());
    if (const auto text = TooManyEmployeesText(ExpandedBlockHeight(*layout, request.DayCount.value()),
                                               chosen, run.TemplateSheet().Rows().RowsCount())) {
      ui::MsgBox(*text, ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::None, common::BoxTitle());
      return run.EndWithoutReport();
    }

    ado::Connection& connection = ContextConnection();
    const std::string& dateQuote = common::Context().DateQuote;
    Ref<ado::Recordset> rows = connection.Execute(
        MonthlyQueryText(layout->SelectList, request.ReportTableName, request.EmployeeIds,
                         request.BeginDate, request.EndDate, dateQuote));
    if (rows->RecordCount() < 1) return run.EndNoRows();

    const BlockShape shape =
        ExpandDayRows(run.TemplateSheet(), *layout, request.BeginDate, request.DayCount);
    excel::Worksheet report =
        run.MakeReportSheet(common::ResString(kReportName), shape.ColumnWidths);

    const DayFill fill{*layout, shape, report, request.BeginDate, request.DayCount, connection,
                       dateQuote};
    // The make-up lookups, one per day without punches, read in one read transaction. It
    // ends with the walk: a box waiting for the user must not keep the host's writers out.
    const WalkResult walk = [&] {
      const ado::ReadSnapshot snapshot(connection);
      return WriteEmployeeBlocks(fill, run, *rows, request.YearText, request.MonthText);
    }();
    rows.reset();  // read to the end: its memory goes before the save needs its own

    FinishMonthlyReport(run, report, *layout, shape, walk);
    return walk.BlocksWritten;
  });
}

}  // namespace kq::monthsheet
