// A summary report of 30,000 records by 20 columns, from the query to the saved .xls: the
// engine scans a styled template, queries the report table, writes one numbered row per
// record with its sums and hands the workbook over; the workbook is then saved.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "../excel/bench_support.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "platform/ado/connection.h"
#include "platform/excel/application.h"
#include "platform/excel/desktop.h"
#include "platform/ui/edition.h"
#include "platform/ui/progress_bar.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"
#include "tallysheet/summary_engine.h"

using namespace kq;

namespace {

constexpr int kRecords = 30000;
constexpr int kValues = 18;  // numeric columns after the employee number and name

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string error = message ? message : "?";
    sqlite3_free(message);
    throw std::runtime_error(error);
  }
}

// TableInfo and Summary: EmpID, Employee and V1..V18, the period in Yea and Mon.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create db");
  std::string columns = "EmpID TEXT, Employee TEXT";
  std::string dictionary =
      "INSERT INTO TableInfo VALUES ('Summary', 'EmpID', '工号', 'varchar', 10), "
      "('Summary', 'Employee', '姓名', 'varchar', 20)";
  std::string values = "printf('%05d', n), '员工' || n";
  for (int v = 1; v <= kValues; ++v) {
    const std::string name = "V" + std::to_string(v);
    columns += ", " + name + " REAL";
    dictionary += ", ('Summary', '" + name + "', '项目" + std::to_string(v) + "', 'float', 8)";
    values += v % 5 == 0 ? ", NULL" : ", (n % 97) * " + std::to_string(v) + " / 4.0";
  }
  Exec(db, "CREATE TABLE TableInfo (TableName TEXT, FieldName TEXT, Info TEXT, FieldType TEXT, "
           "FieldLength INTEGER);" +
               dictionary + ";");
  Exec(db, "CREATE TABLE Summary (" + columns + ", Yea TEXT, Mon TEXT);");
  Exec(db, "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
               std::to_string(kRecords) + ") INSERT INTO Summary SELECT " + values +
               ", '2024', '03' FROM k;");
  sqlite3_close(db);
}

// Title, column headings, the framed model row at row 4 and a shaded totals row.
void MakeTemplate(const std::string& path) {
  workbook::Workbook book;
  workbook::Worksheet& s = book.AddSheet("汇总");
  workbook::CellStyle framed;
  framed.borders.left.line = framed.borders.right.line = workbook::BorderLine::Thin;
  framed.borders.top.line = framed.borders.bottom.line = workbook::BorderLine::Thin;
  workbook::CellStyle number = framed;
  number.numberFormat = "0.00";
  workbook::CellStyle totals = number;
  totals.fill.pattern = 1;
  totals.fill.foreground = 22;
  const workbook::StyleId framedId = book.styles.Intern(framed),
                          numberId = book.styles.Intern(number),
                          totalsId = book.styles.Intern(totals);
  const int lastColumn = 1 + 2 + kValues;
  s.SetValue(1, 1, std::string("[标题]"));
  s.SetValue(1, lastColumn + 1, std::string("结束"));
  s.SetValue(2, 1, std::string("序号"));
  s.SetValue(4, 1, std::string("行基准点"));
  s.SetValue(5, 1, std::string("合计"));
  s.SetValue(6, 1, std::string("结束"));
  for (int c = 2; c <= lastColumn; ++c) {
    const std::string caption =
        c == 2 ? "工号" : c == 3 ? "姓名" : "项目" + std::to_string(c - 3);
    const std::string letter = workbook::ColumnName(c);
    s.SetValue(2, c, caption);
    s.SetStyle(2, c, framedId);
    s.SetValue(4, c, c < 4 ? "[" + caption + "]" : "[" + caption + "]*1");
    s.SetStyle(4, c, c < 4 ? framedId : numberId);
    if (c >= 4) s.SetValue(5, c, "{" + letter + "}");
    s.SetStyle(5, c, totalsId);
    s.MutableColumn(c).width256 = 11 * 256;
    s.MutableColumn(c).customWidth = true;
  }
  book.activeSheet = 0;
  xls::SaveWorkbook(book, path);
}

// User and system time of the process: wall time on a busy machine says little alone.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kq_bench_summary_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Model");
  std::filesystem::create_directories(dir / "Excel");
  MakeDatabase((dir / "host.db").string());
  common::ExportRequest request;
  request.TemplatePath = (dir / "Model" / "汇总表.xls").string();
  request.OutputPath = (dir / "Excel" / "汇总表_20240401080000_1.xls").string();
  MakeTemplate(request.TemplatePath);

  common::SetFlavour(common::Flavour::Tallysheet);
  ui::SetEdition(ui::Edition::Simplified);
  excel::RegisterApplicationClass();
  Ref<ado::Connection> connection = ado::Connection::Create();
  connection->Open("Provider=SQLite;Data Source=" + (dir / "host.db").string(), true);
  common::ReportContext& context = common::Context();
  context.Connection = connection;
  context.ReportTable = "Summary";
  context.Title = "汇总表";
  Ref<ui::ProgressBar> progress = ui::ProgressBar::Create();
  request.ProgressBar = progress.get();
  request.ReportTableName = "Summary";
  request.Condition = "1=1";
  request.YearText = "2024";
  request.MonthText = "03";
  request.TitleText = "汇总";

  const double cpuBefore = CpuSeconds();
  kq::bench::Stopwatch watch;
  const Int16 written = tallysheet::ExportSummaryReport(request);
  const double exported = watch.Seconds();
  if (written != kRecords) {
    std::fprintf(stderr, "the export wrote %d rows, not %d\n", written.value(), kRecords);
    return 1;
  }
  excel::Desktop::Instance().SaveAll();
  const double total = watch.Seconds();
  std::printf("summary export of %d records: query, scan and fill %.3f s, save %.3f s, "
              "processor time %.3f s, file %.1f MB\n",
              kRecords, exported, total - exported, CpuSeconds() - cpuBefore,
              std::filesystem::file_size(request.OutputPath) / 1048576.0);
  kq::bench::Report("bench_summary_export", total, 0.3,
                    static_cast<size_t>(kRecords) * (3 + kValues));
  excel::Desktop::Instance().CloseAll();
  context = common::ReportContext();
  std::filesystem::remove_all(dir);
  return 0;
}
