// The monthly export of 1000 employees for 31 days into a 40-row by 20-column styled block
// (header fields, 15 day columns, totals and sum cells), as a whole process: the connection
// opened and the employees chosen, ExportMonthlyReport from the template check to the report
// saved as .xls and handed over, the exit; on a generated host database
// with weekends, holidays and make-up days. Beside it, from the same run, its floor (a process
// of ours started, the main query alone, the output's records written) and its peers writing
// the same cells. Then the same job with make-up days and holiday names on, which sends one
// Ex_Rest query for every day without punches; as .xlsx, last, 3,000 employees in one report.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/peer_jobs.h"
#include "bench/support/whole_job.h"
#include "export/export_request.h"
#include "host/db/demo_generator.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "monthsheet/monthly_engine.h"
#include "monthsheet/monthly_query.h"
#include "monthsheet/monthly_scan.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/excel/application.h"
#include "platform/excel/workbook.h"
#include "platform/excel/workbooks.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/edition.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/excel/workbook_file.h"

using namespace kq;

// Built twice: bench_monthly_export from an .xls template, bench_monthly_export_xlsx
// (KQ_BENCH_XLSX) from an .xlsx one; the report is saved in its template's format.
#ifdef KQ_BENCH_XLSX
constexpr const char* kExtension = ".xlsx";
#else
constexpr const char* kExtension = ".xls";
#endif
using workbook::BorderLine;
using workbook::CellStyle;
using workbook::CellValue;
using workbook::StyleId;

namespace {

constexpr int kEmployees = 1000;
constexpr int kColumns = 20;  // A..T
constexpr int kBaseRow = 5;
// The sample rows 5 to 7 (an ordinary day, Saturday and Sunday) are the 3 taken off, and the 31
// days of the month take their place.
constexpr int kEndRow = 13;   // 12 + 31 - 3 = 40 rows per block

void Text(workbook::Worksheet& s, int row, int column, const std::string& text) {
  s.SetValue(row, column, CellValue(text));
}

void WriteTemplate(const std::string& path, bool notes) {
  workbook::Workbook book;
  workbook::Worksheet& s = book.AddSheet("考勤月报表");
  CellStyle framed;
  framed.borders.left.line = framed.borders.right.line = BorderLine::Thin;
  framed.borders.top.line = framed.borders.bottom.line = BorderLine::Thin;
  CellStyle heading = framed;
  heading.font.weight = 700;
  CellStyle weekend = framed;
  weekend.fill.pattern = 1;
  weekend.fill.foreground = 22;
  CellStyle number = framed;
  number.numberFormat = "0.00";
  CellStyle text = heading;
  text.numberFormat = "@";
  const StyleId framedId = book.styles.Intern(framed), headingId = book.styles.Intern(heading),
                weekendId = book.styles.Intern(weekend), numberId = book.styles.Intern(number),
                textId = book.styles.Intern(text);
  for (int r = 1; r < kEndRow; ++r)
    for (int c = 1; c <= kColumns; ++c)
      s.SetStyle(r, c, r <= 4 ? headingId
                       : (r == 6 || r == 7) ? weekendId
                       : c >= 8 ? numberId
                                : framedId);
  Text(s, 1, 1, "考勤月报表");
  s.mergedAreas.push_back({1, 1, 1, kColumns});
  Text(s, 1, kColumns + 1, "结束");
  const std::pair<int, const char*> header[] = {
      {1, "工号："}, {2, "[工号]"}, {4, "[姓名]"}, {6, "[厂别]"}, {8, "[部门]"}, {10, "[班组]"},
      {12, "[月份]"}, {14, "{H}"}, {15, "{L}"}, {16, "{M}"}};
  for (const auto& [column, t] : header) Text(s, 2, column, t);
  s.SetStyle(2, 2, textId);
  const char* days[] = {"上班1", "下班1", "上班2", "下班2", "加班上班", "加班下班", "出勤工时",
                        "迟到分钟", "早退分钟", "加班工时", "旷工工时", "请假工时"};
  for (int i = 0; i < 12; ++i) {
    Text(s, 4, 2 + i, days[i]);
    Text(s, kBaseRow, 2 + i, std::string("[") + days[i] + "]");
  }
  Text(s, kBaseRow, 14, "[出勤工时]+[加班工时]");
  Text(s, kBaseRow, 15, "[迟到分钟]*60");
  Text(s, kBaseRow, 16, "[早退分钟]*60");
  Text(s, kBaseRow, 1, "行基准点");
  Text(s, 6, 1, "周六");
  Text(s, 7, 1, "周日");
  s.SetValue(8, 1, CellValue(7.0));
  Text(s, 8, 2, "合计");
  Text(s, 10, 1, "主管：");
  Text(s, 11, 1, "员工签名：");
  Text(s, kEndRow, 1, "结束");
  const char* yes = notes ? "是" : "否";
  const char* options[] = {"星期六", "星期日", yes, yes, "否"};
  for (int i = 0; i < 5; ++i) Text(s, kEndRow + 2 + i, 2, options[i]);
  for (int c = 1; c <= kColumns; ++c) {
    s.MutableColumn(c).width256 = static_cast<uint16_t>((c == 1 ? 11 : 8) * 256);
    s.MutableColumn(c).customWidth = true;
  }
  for (int r = 1; r < kEndRow; ++r) {
    s.MutableRow(r).heightTwips = r == 1 ? 400 : 300;
    s.MutableRow(r).customHeight = true;
  }
  s.pageSetup.landscape = true;
  book.activeSheet = 0;
  excel::SaveWorkbookFile(book, path, excel::FormatOfName(path));
}


constexpr int kRuns = 5;
constexpr auto kOverwrite = std::filesystem::copy_options::overwrite_existing;
const std::string kOutput = std::string("考勤月报表_20240531120000_1000") + kExtension;

std::filesystem::path TemplatePath(const std::filesystem::path& dir) {
  return dir / "Model" / ("考勤月报表" + std::string(kExtension));
}

// What the dialog leaves when the user has chosen everyone of May 2024 and confirmed.
common::ExportRequest ChooseEveryone(const std::filesystem::path& dir) {
  common::SetFlavour(common::Flavour::Monthsheet);
  ui::SetEdition(ui::Edition::Simplified);
  Ref<ado::Connection> cn = ado::Connection::Create();
  cn->Open("Provider=SQLite;Data Source=" + (dir / "host.db").string(), true);
  common::Context().Connection = cn;
  common::Context().DateQuote = "'";
  common::Context().ReportTable = "AttenResult";
  common::ExportRequest request;
  Ref<ado::Recordset> ids = cn->Execute("SELECT EmpID FROM Persinfo ORDER BY EmpID");
  for (; !ids->Eof(); ids->MoveNext()) request.EmployeeIds.push_back(ids->Fields(0).ToString());
  request.TemplatePath = TemplatePath(dir).string();
  request.OutputPath = (dir / "Excel" / kOutput).string();
  request.ReportTableName = "AttenResult";
  request.BeginDate = Date::FromYmd(2024, 5, 1);
  request.EndDate = Date::FromYmd(2024, 5, 31);
  request.DayCount = Int16(31);
  request.YearText = "2024";
  request.MonthText = "5";
  return request;
}

// The whole job, in a process of its own.
int Job(const std::filesystem::path& dir) {
  bench::Mark("main");
  common::ExportRequest request = ChooseEveryone(dir);
  bench::Mark("opened");
  const Int16 written = monthsheet::ExportMonthlyReport(request);
  bench::Mark("exported");
  // Ends as the host's one-shot export ends: the report saved and in the user's hands, what
  // is left of the run to the process's end.
  return written == static_cast<int>(request.EmployeeIds.size()) ? 0 : 1;
}

// The floor's query and records, in a process of its own: the query the export sends, on a
// connection opened as the job opens it, then the records of the job's output.
int Floor(const std::filesystem::path& dir) {
  bench::Mark("main");
  const common::ExportRequest request = ChooseEveryone(dir);
  excel::RegisterApplicationClass();
  Ref<excel::Application> app = excel::Application::Create();
  excel::Worksheet sheet = app->Workbooks().Open(request.TemplatePath).ActiveSheet();
  const std::optional<monthsheet::TemplateLayout> layout =
      monthsheet::ScanMonthlyTemplate(sheet, request.ReportTableName);
  if (!layout) return 1;
  const std::string query =
      monthsheet::MonthlyQueryText(layout->SelectList, request.ReportTableName,
                                   request.EmployeeIds, request.BeginDate, request.EndDate, "'");
  return bench::FloorQueryAndRecords(dir.string(), query, request.OutputPath) == kEmployees * 31
             ? 0
             : 1;
}

// The host database of `employees` for May 2024 and the template without notes options.
void Prepare(const std::filesystem::path& dir, int employees) {
  host::DemoOptions options;
  options.employeeCount = employees;
  options.year = 2024;
  options.month = 5;
  host::GenerateDemoDatabase((dir / "host.db").string(), options);
  WriteTemplate(TemplatePath(dir).string(), false);
}

#ifdef KQ_BENCH_XLSX
// 3,000 employees: 120,000 rows, more than an .xls sheet holds, in one .xlsx report.
bool ThreeThousand(const std::filesystem::path& dir, const std::filesystem::path& keep) {
  constexpr int kMany = 3000;
  std::filesystem::create_directories(dir / "Model");
  std::filesystem::create_directories(dir / "Excel");
  Prepare(dir, kMany);
  const std::optional<bench::JobFigures> job =
      bench::BestOf(1, {bench::SelfPath(), "--job", dir.string()}, {"main", "opened", "exported"});
  if (!job) return false;
  const std::string output = (dir / "Excel" / kOutput).string();
  const std::unique_ptr<workbook::Workbook> report = excel::LoadWorkbookFile(output);
  int rows = 0;
  for (size_t i = 0; i < report->SheetCount(); ++i)
    if (auto used = report->Sheet(i).UsedRange()) rows = std::max(rows, used->lastRow);
  std::printf("monthly export as .xlsx, %d employees x 31 days: %.3f s, peak %.1f MB, %d rows, %lld bytes\n",
              kMany, job->whole, job->peakMegabytes, rows,
              static_cast<long long>(std::filesystem::file_size(output)));
  if (!keep.empty()) std::filesystem::copy_file(output, keep / "monthly_3000.xlsx", kOverwrite);
  return rows > 65536;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const bench::BenchMode m = bench::ReadBenchMode(argc, argv, "monthly");
  if (const std::optional<int> status = bench::RunChild(m, Job, Floor)) return *status;
  const std::filesystem::path& dir = m.dir;
  Prepare(dir, kEmployees);
  if (m.mode == "--prepare") return 0;
  const std::optional<bench::JobFigures> ours = bench::RunOurJob(kRuns, dir.string());
  if (!ours) return 1;
  const std::string output = (dir / "Excel" / kOutput).string();
  if (!m.keep.empty()) std::filesystem::copy_file(output, m.keep / ("monthly" + std::string(kExtension)), kOverwrite);
  std::printf("monthly export, %d employees x 31 days, 40x20 styled block, no notes options: "
              "%.3f s (target <= 0.25 s), %lld bytes\n",
              kEmployees, ours->whole,
              static_cast<long long>(std::filesystem::file_size(output)));

#ifdef KQ_BENCH_XLSX
  if (!bench::CompareWithFloorAndPeers("W1 monthly as .xlsx, 1,000 employees, 40 x 20 block", *ours,
                                       dir.string(), output, 0, kRuns, 2))
    return 1;
  // The same job from an .xls template, run by its own benchmark's program, for the memory.
  const std::string xlsBench =
      (std::filesystem::path(bench::SelfPath()).parent_path() / "bench_monthly_export").string();
  WriteTemplate((dir / "Model" / "考勤月报表.xls").string(), false);
  const std::optional<bench::JobFigures> xls =
      bench::BestOf(kRuns, {xlsBench, "--job", dir.string()}, {"main", "opened", "exported"});
  if (!xls) return 1;
  std::printf("  %-14s peak %.1f MB, of the same export as .xls %.1f MB: %.2f (goal <= 2)\n", "memory",
              ours->peakMegabytes, xls->peakMegabytes, ours->peakMegabytes / xls->peakMegabytes);
#else
  if (!bench::CompareWithFloorAndPeers("W1 monthly, 1,000 employees, 40 x 20 block", *ours,
                                       dir.string(), output, 25, kRuns))
    return 1;
#endif

  WriteTemplate(TemplatePath(dir).string(), true);
  const std::optional<bench::JobFigures> notes = bench::RunOurJob(kRuns, dir.string());
  if (!notes) return 1;
  if (!m.keep.empty()) std::filesystem::copy_file(output, m.keep / ("monthly_notes" + std::string(kExtension)), kOverwrite);
  std::printf("monthly export with make-up days and holiday names, best of %d, seconds:\n",
              kRuns);
  bench::PrintOurs("ours", *notes, bench::kOurPhases);
#ifdef KQ_BENCH_XLSX
  if (!ThreeThousand(dir / "3000", m.keep)) return 1;
#endif
  std::filesystem::remove_all(dir);
  return 0;
}
