// A summary report of 30,000 records by 20 columns as a whole process, from the connection to
// the saved .xls and the exit: the engine scans a styled template, queries the report table,
// writes one numbered row per record with its sums, saves the report and hands it over.
// Beside it, from the same run, its floor (a process of ours started, the query
// alone, the output's records written) and its peers writing the same cells.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/peer_jobs.h"
#include "bench/support/whole_job.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "platform/ado/connection.h"
#include "platform/excel/application.h"
#include "platform/excel/workbook.h"
#include "platform/excel/workbooks.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/edition.h"
#include "platform/ui/progress_bar.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"
#include "tallysheet/summary_engine.h"
#include "tallysheet/summary_query.h"
#include "tallysheet/summary_scan.h"

using namespace kq;

namespace {

constexpr int kRecords = 30000;
constexpr int kValues = 18;  // numeric columns after the employee number and name

// The SQL may hold several statements, as the first call in MakeDatabase does. SQLite allocates
// the message and may leave it null, so it is copied into a string and freed before the throw.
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
  // The column list, the dictionary rows and the SELECT expressions grow together, one entry per
  // value column. The INSERT into Summary names no columns, so the expressions must keep the order
  // of the table, with Yea and Mon last.
  std::string columns = "EmpID TEXT, Employee TEXT";
  std::string dictionary =
      "INSERT INTO TableInfo VALUES ('Summary', 'EmpID', '工号', 'varchar', 10), "
      "('Summary', 'Employee', '姓名', 'varchar', 20)";
  // n is the record number from the recursive query below: record 7 becomes employee 00007 with
  // the name 员工7.
  std::string values = "printf('%05d', n), '员工' || n";
  for (int v = 1; v <= kValues; ++v) {
    const std::string name = "V" + std::to_string(v);
    columns += ", " + name + " REAL";
    dictionary += ", ('Summary', '" + name + "', '项目" + std::to_string(v) + "', 'float', 8)";
    // V5, V10 and V15 are NULL in every record, so the export also meets empty values. The others
    // repeat every 97 records: record 100 has V3 = 3 * 3 / 4.0 = 2.25.
    values += v % 5 == 0 ? ", NULL" : ", (n % 97) * " + std::to_string(v) + " / 4.0";
  }
  // Each row ties a field name to its caption. The template refers to fields by these captions in
  // brackets, so the texts here and in MakeTemplate have to match.
  Exec(db, "CREATE TABLE TableInfo (TableName TEXT, FieldName TEXT, Info TEXT, FieldType TEXT, "
           "FieldLength INTEGER);" +
               dictionary + ";");
  Exec(db, "CREATE TABLE Summary (" + columns + ", Yea TEXT, Mon TEXT);");
  // The query counts from 1 and stops once n reaches kRecords. A single statement inserts all the
  // rows, so they share one transaction without an explicit BEGIN.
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
  // One running number column, the employee number and name, and 18 values make 21 columns, A to
  // U. The end marker goes one further, in V1.
  const int lastColumn = 1 + 2 + kValues;
  s.SetValue(1, 1, std::string("[标题]"));
  s.SetValue(1, lastColumn + 1, std::string("结束"));
  s.SetValue(2, 1, std::string("序号"));
  // Column A carries the row markers: the model row at 4, the totals at 5 and the end at 6. The
  // model row's fields are written to row 4 below and must stay level with its marker.
  s.SetValue(4, 1, std::string("行基准点"));
  s.SetValue(5, 1, std::string("合计"));
  s.SetValue(6, 1, std::string("结束"));
  for (int c = 2; c <= lastColumn; ++c) {
    // Value captions count from 1 at column D, so column 4 is 项目1 and column 21 is 项目18, the same
    // texts that MakeDatabase stores for V1 and V18.
    const std::string caption =
        c == 2 ? "工号" : c == 3 ? "姓名" : "项目" + std::to_string(c - 3);
    const std::string letter = workbook::ColumnName(c);
    s.SetValue(2, c, caption);
    s.SetStyle(2, c, framedId);
    // The added *1 turns each value cell into a calculation without changing the number, while the
    // employee number and name stay plain fields.
    s.SetValue(4, c, c < 4 ? "[" + caption + "]" : "[" + caption + "]*1");
    s.SetStyle(4, c, c < 4 ? framedId : numberId);
    // A letter in braces asks for the sum of that column, {D} for the first value. Columns B and C
    // hold text, so they get the shading but no sum.
    if (c >= 4) s.SetValue(5, c, "{" + letter + "}");
    s.SetStyle(5, c, totalsId);
    s.MutableColumn(c).width256 = 11 * 256;
    s.MutableColumn(c).customWidth = true;
  }
  book.activeSheet = 0;
  xls::SaveWorkbook(book, path);
}

constexpr int kRuns = 5;

// What the dialog leaves when the user has chosen everyone of March 2024 and confirmed.
common::ExportRequest ChooseEveryone(const std::filesystem::path& dir) {
  common::ExportRequest request;
  request.TemplatePath = (dir / "Model" / "汇总表.xls").string();
  request.OutputPath = (dir / "Excel" / "汇总表_20240401080000_1.xls").string();
  common::SetFlavour(common::Flavour::Tallysheet);
  ui::SetEdition(ui::Edition::Simplified);
  excel::RegisterApplicationClass();
  Ref<ado::Connection> connection = ado::Connection::Create();
  connection->Open("Provider=SQLite;Data Source=" + (dir / "host.db").string(), true);
  common::ReportContext& context = common::Context();
  context.Connection = connection;
  context.ReportTable = "Summary";
  context.Title = "汇总表";
  request.ReportTableName = "Summary";
  request.Condition = "1=1";
  request.YearText = "2024";
  request.MonthText = "03";
  request.TitleText = "汇总";
  return request;
}

// The whole job, in a process of its own.
int Job(const std::filesystem::path& dir) {
  bench::Mark("main");
  common::ExportRequest request = ChooseEveryone(dir);
  Ref<ui::ProgressBar> progress = ui::ProgressBar::Create();
  request.ProgressBar = progress.get();
  bench::Mark("opened");
  const Int16 written = tallysheet::ExportSummaryReport(request);
  bench::Mark("exported");
  if (written != kRecords) {
    std::fprintf(stderr, "the export wrote %d rows, not %d\n", written.value(), kRecords);
    return 1;
  }
  // Ends as the host's one-shot export ends: the report saved and in the user's hands, what
  // is left of the run to the process's end.
  return 0;
}

// The floor's query and records, in a process of its own: the query the export sends, on a
// connection opened as the job opens it, then the records of the job's output.
int Floor(const std::filesystem::path& dir) {
  bench::Mark("main");
  const common::ExportRequest request = ChooseEveryone(dir);
  Ref<excel::Application> app = excel::Application::Create();
  excel::Worksheet sheet = app->Workbooks().Open(request.TemplatePath).ActiveSheet();
  const std::optional<tallysheet::SummaryLayout> layout =
      tallysheet::ScanSummaryTemplate(sheet, request);
  if (!layout) return 1;
  const std::string query = tallysheet::SummaryQueryText(
      layout->SelectList, "Summary", tallysheet::SummaryCondition({}, request.Condition),
      request.YearText, request.MonthText);
  return bench::FloorQueryAndRecords(dir.string(), query, request.OutputPath) == kRecords
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::BenchMode m = bench::ReadBenchMode(argc, argv, "summary");
  if (const std::optional<int> status = bench::RunChild(m, Job, Floor)) return *status;
  const std::filesystem::path& dir = m.dir;
  MakeDatabase((dir / "host.db").string());
  MakeTemplate((dir / "Model" / "汇总表.xls").string());
  if (m.mode == "--prepare") return 0;

  const std::optional<bench::JobFigures> ours = bench::RunOurJob(kRuns, dir.string());
  if (!ours) return 1;
  const std::string output = (dir / "Excel" / "汇总表_20240401080000_1.xls").string();
  if (!m.keep.empty())
    std::filesystem::copy_file(output, m.keep / "summary.xls",
                               std::filesystem::copy_options::overwrite_existing);
  std::printf("summary export of %d records: %.3f s (target < 0.3 s), file %.1f MB\n", kRecords,
              ours->whole, std::filesystem::file_size(output) / 1048576.0);

  if (!bench::CompareWithFloorAndPeers("W2 summary, 30,000 x 20 + sums", *ours, dir.string(),
                                       output, 16, kRuns))
    return 1;
  std::filesystem::remove_all(dir);
  return 0;
}
