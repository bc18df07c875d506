// The monthly export of 1000 employees for 31 days into a 40-row by 20-column styled block
// (header fields, 15 day columns, totals and sum cells): ExportMonthlyReport from the
// template check to the handed-over workbook, then that workbook saved as .xls, on a
// generated host database with weekends, holidays and make-up days. Once with the template's
// notes options off, once with make-up days and holiday names on, which sends one Ex_Rest
// query for every day without punches.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../excel/bench_support.h"
#include "export/export_request.h"
#include "host/db/demo_generator.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "monthsheet/monthly_engine.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/excel/application.h"
#include "platform/excel/desktop.h"
#include "platform/ui/edition.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"

using namespace kq;
using workbook::BorderLine;
using workbook::CellStyle;
using workbook::CellValue;
using workbook::StyleId;

namespace {

constexpr int kEmployees = 1000;
constexpr int kColumns = 20;  // A..T
constexpr int kBaseRow = 5;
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
  xls::SaveWorkbook(book, path);
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kq_bench_monthly_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Model");
  std::filesystem::create_directories(dir / "Excel");
  const std::string db = (dir / "host.db").string();
  host::DemoOptions options;
  options.employeeCount = kEmployees;
  options.year = 2024;
  options.month = 5;
  host::GenerateDemoDatabase(db, options);

  common::SetFlavour(common::Flavour::Monthsheet);
  ui::SetEdition(ui::Edition::Simplified);
  Ref<ado::Connection> cn = ado::Connection::Create();
  cn->Open("Provider=SQLite;Data Source=" + db, true);
  common::Context().Connection = cn;
  common::Context().DateQuote = "'";
  common::Context().ReportTable = "AttenResult";
  common::ExportRequest request;
  Ref<ado::Recordset> ids = cn->Execute("SELECT EmpID FROM Persinfo ORDER BY EmpID");
  for (; !ids->Eof(); ids->MoveNext()) request.EmployeeIds.push_back(ids->Fields(0).ToString());
  request.TemplatePath = (dir / "Model" / "考勤月报表.xls").string();
  request.OutputPath = (dir / "Excel" / "考勤月报表_20240531120000_1000.xls").string();
  request.ReportTableName = "AttenResult";
  request.BeginDate = Date::FromYmd(2024, 5, 1);
  request.EndDate = Date::FromYmd(2024, 5, 31);
  request.DayCount = Int16(31);
  request.YearText = "2024";
  request.MonthText = "5";

  int failures = 0;
  for (bool notes : {false, true}) {
    WriteTemplate(request.TemplatePath, notes);
    const double before = bench::PeakMegabytes();
    bench::Stopwatch total;
    const Int16 written = monthsheet::ExportMonthlyReport(request);
    const double exportSeconds = total.Seconds();
    bench::Stopwatch save;
    excel::Desktop::Instance().SaveAll();
    const double saveSeconds = save.Seconds();
    const double seconds = total.Seconds();
    std::printf("monthly export, %d employees x 31 days, 40x20 styled block, %s: %.3f s "
                "(target <= 0.25 s): export %.3f s, save %.3f s, %lld bytes\n",
                written.value(), notes ? "make-up days and holiday names" : "no notes options",
                seconds, exportSeconds, saveSeconds,
                static_cast<long long>(std::filesystem::file_size(request.OutputPath)));
    std::printf("  peak memory %.1f MB (target <= 400 MB; %.1f MB before)\n",
                bench::PeakMegabytes(), before);
    excel::Desktop::Instance().CloseAll();
    if (written != kEmployees) ++failures;
  }
  std::filesystem::remove_all(dir);
  return failures;
}
