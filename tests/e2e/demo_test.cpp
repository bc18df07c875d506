// `kqhost demo` as a newcomer runs it: the three scripted exports, their workbooks read back by
// xlrd (cells, print area, page breaks, print titles as saved), their formulas computed by
// LibreOffice and compared with the database, and their report sheets printed by LibreOffice:
// one page per employee for the monthly report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "tests/e2e/sheet_grid.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;
using e2e::Cell;
using e2e::Grid;
using xls::testing::Quote;
using xls::testing::RunCommand;

// xlrd's view of the first sheet: "key value" lines for the sheet names, the row count, the
// page breaks, the print area and print titles (rows and columns from 0, last ones
// exclusive), then one "cell ROW COLUMN VALUE" line per non-empty cell.
constexpr const char* kXlrdScript = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print("sheets " + "|".join(book.sheet_names()))
sheet = book.sheet_by_index(0)
print("rows %d" % sheet.nrows)
print("breaks " + " ".join(str(b[0]) for b in sheet.horizontal_page_breaks))
for n in book.name_obj_list:
    if n.scope == 0 and n.name in ("Print_Area", "Print_Titles"):
        print(n.name.lower() + " " + " ".join("%d:%d %d:%d" % (a.rowxlo, a.rowxhi, a.colxlo, a.colxhi)
                                              for a in n.result.value))
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        v = sheet.cell_value(r, c)
        if v != "":
            print("cell %d %d %s" % (r, c, repr(v) if isinstance(v, float) else v))
)";

struct XlrdView {
  std::map<std::string, std::string> facts;  // sheets, rows, breaks, print_area, print_titles
  Grid cells;                                // by row and column from 0

  std::string At(size_t row, size_t column) const { return Cell(cells, row, column); }
  std::string Fact(const std::string& key) const {
    auto it = facts.find(key);
    return it == facts.end() ? std::string() : it->second;
  }
};

double Number(const std::string& text) { return text.empty() ? 0 : std::stod(text); }

class DemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(xls::testing::TempFolder("demo"));
    const auto r = RunCommand("cd " + Quote(dir_->string()) + " && timeout 600 " +
                              kq::test::BinDir() + "/kqhost demo inst");
    status_ = r.status;
    output_ = new std::string(r.output);
    std::ofstream(*dir_ / "xlrd_view.py") << kXlrdScript;
    db_ = new Ref<ado::Connection>(ado::Connection::Create());
    (*db_)->Open("Provider=SQLite;Data Source=" + (*dir_ / "inst" / "system" / "host.db").string(),
                 true);
  }
  static void TearDownTestSuite() {
    (*db_)->Close();
    delete db_;
    fs::remove_all(*dir_);
    delete dir_;
    delete output_;
  }
  void SetUp() override {
    if (RunCommand(std::string(xls::testing::kPython) +
                   " -c 'import xlrd' && command -v soffice pdfinfo pdftotext")
            .status != 0)
      GTEST_SKIP() << "xlrd (/usr/bin/python3), soffice or poppler-utils is not installed";
    ASSERT_EQ(status_, 0) << *output_;
  }

  // The saved workbook whose name begins with `title`, as the demo printed it.
  static fs::path Saved(const std::string& title) {
    std::smatch m;
    if (!std::regex_search(*output_, m,
                           std::regex("saved: (.*/Excel/" + title + "_[0-9]{14}_[0-9]+\\.xls)\n")))
      return {};
    return fs::canonical(m[1].str());
  }
  static XlrdView Xlrd(const fs::path& book) {
    const auto r =
        RunCommand(std::string(xls::testing::kPython) + " " +
                   Quote((*dir_ / "xlrd_view.py").string()) + " " + Quote(book.string()));
    EXPECT_EQ(r.status, 0) << r.output;
    XlrdView view;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::string key;
      in >> key;
      if (key == "cell") {
        size_t row = 0, column = 0;
        in >> row >> column;
        std::string value;
        std::getline(in, value);
        if (view.cells.size() <= row) view.cells.resize(row + 1);
        if (view.cells[row].size() <= column) view.cells[row].resize(column + 1);
        view.cells[row][column] = value.empty() ? value : value.substr(1);
      } else {
        std::string rest;
        std::getline(in, rest);
        view.facts[key] = rest.empty() ? rest : rest.substr(1);
      }
    }
    return view;
  }
  static std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    for (Ref<ado::Recordset> r = (*db_)->Execute(sql); !r->Eof(); r->MoveNext()) {
      std::vector<std::string> row;
      for (int i = 0; i < r->FieldCount(); ++i)
        row.push_back(r->Fields(i).IsNull() ? "" : r->Fields(i).ToString());
      rows.push_back(row);
    }
    return rows;
  }

  static fs::path* dir_;
  static int status_;
  static std::string* output_;
  static Ref<ado::Connection>* db_;
};
fs::path* DemoTest::dir_ = nullptr;
int DemoTest::status_ = -1;
std::string* DemoTest::output_ = nullptr;
Ref<ado::Connection>* DemoTest::db_ = nullptr;

TEST_F(DemoTest, ExportsThreeWorkbooksAndSaysHowToOpenThem) {
  const fs::path excel = fs::canonical(*dir_ / "inst" / "Excel");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(excel)) files.push_back(e.path());
  EXPECT_EQ(files.size(), 3u) << *output_;
  for (const char* title : {"考勤月报表", "考勤汇总表", "工资明细报表"}) {
    const fs::path saved = Saved(title);
    ASSERT_FALSE(saved.empty()) << title << "\n" << *output_;
    EXPECT_EQ(saved.parent_path(), excel);
  }
  for (const char* status :
       {"status: 考勤月报表输出成功！本次共输出人数：", "status: 报表输出成功！本次共输出人数："})
    EXPECT_NE(output_->find(status), std::string::npos) << status << "\n" << *output_;
  EXPECT_NE(output_->find("libreoffice --calc " + excel.string()), std::string::npos) << *output_;
  EXPECT_NE(output_->find("kqcheck monthsheet "), std::string::npos) << *output_;
  EXPECT_NE(output_->find(" run "), std::string::npos) << *output_;
  EXPECT_EQ(output_->find("error:"), std::string::npos) << *output_;
  EXPECT_EQ(output_->find("msgbox:"), std::string::npos) << *output_;
}

TEST_F(DemoTest, MonthlyReportHasABlockAndAPagePerEmployeeOfTheFactory) {
  const auto employees =
      Rows("SELECT EmpID, Employee FROM Persinfo WHERE Factory='一厂' ORDER BY EmpID");
  const int n = static_cast<int>(employees.size());
  ASSERT_GT(n, 1);
  EXPECT_NE(output_->find("本次共输出人数：" + std::to_string(n) + "\n"), std::string::npos)
      << *output_;
  const fs::path book = Saved("考勤月报表");
  ASSERT_FALSE(book.empty()) << *output_;

  // Each block: title, header fields, column titles, the 31 days of January, totals.
  const int height = 3 + 31 + 1;
  const XlrdView x = Xlrd(book);
  EXPECT_EQ(x.Fact("sheets"), "考勤月报表|模版");
  EXPECT_EQ(x.Fact("rows"), std::to_string(n * height));
  std::string breaks;
  for (int k = 1; k < n; ++k) breaks += (k > 1 ? " " : "") + std::to_string(k * height);
  EXPECT_EQ(x.Fact("breaks"), breaks);
  EXPECT_EQ(x.Fact("print_area"), "0:" + std::to_string(n * height) + " 0:14");  // A to N

  const Grid lo = e2e::LibreOfficeGrid(book, *dir_ / "monthly_csv");
  ASSERT_GE(lo.size(), static_cast<size_t>(n * height));
  for (int k = 0; k < n; ++k) {
    const std::string& id = employees[k][0];
    SCOPED_TRACE("block " + std::to_string(k) + ", employee " + id);
    const size_t top = static_cast<size_t>(k * height);
    EXPECT_EQ(x.At(top, 0), "考勤月报表");
    EXPECT_EQ(x.At(top + 1, 1), id);
    EXPECT_EQ(x.At(top + 1, 4), employees[k][1]);
    EXPECT_EQ(x.At(top + 1, 10), "2024-1");
    EXPECT_EQ(x.At(top + 3, 0), "01月01日");
    EXPECT_EQ(x.At(top + 33, 0), "01月31日");
    EXPECT_EQ(x.At(top + 34, 1), "合计");
    // LibreOffice's totals: hours in H and in the header sum cell N2, overtime in K and, as
    // minutes, in N.
    const auto sums = Rows(
        "SELECT coalesce(sum(WorkHours), 0), coalesce(sum(OTHours), 0) FROM AttenResult "
        "WHERE EmpID='" +
        id + "' AND WkDate BETWEEN '2024-01-01' AND '2024-01-31'");
    const double hours = Number(sums[0][0]), overtime = Number(sums[0][1]);
    EXPECT_NEAR(Number(Cell(lo, top + 34, 7)), hours, 1e-6);
    EXPECT_NEAR(Number(Cell(lo, top + 1, 13)), hours, 1e-6);
    EXPECT_NEAR(Number(Cell(lo, top + 34, 10)), overtime, 1e-6);
    EXPECT_NEAR(Number(Cell(lo, top + 34, 13)), overtime * 60, 1e-6);
  }

  // The notes of the first employee's days without punches: the weekend day, the make-up
  // exchange, the holiday.
  const auto days = Rows(
      "SELECT CAST(strftime('%d', WkDate) AS INTEGER), strftime('%w', WkDate), "
      "coalesce(HoliOTName, ''), "
      "(SELECT count(*) FROM Ex_Rest e WHERE e.EmpID = a.EmpID AND e.WorkDate = a.WkDate) FROM "
      "AttenResult a "
      "WHERE EmpID='" +
      employees[0][0] +
      "' AND WkDate BETWEEN '2024-01-01' AND '2024-01-31' AND "
      "coalesce(OnDuty1, '') || coalesce(OffDuty1, '') || coalesce(OnDuty2, '') || "
      "coalesce(OffDuty2, '') || "
      "coalesce(OnDuty3, '') || coalesce(OffDuty3, '') = ''");
  int weekendNotes = 0;
  for (const auto& d : days) {
    const std::string note = x.At(2 + std::stoul(d[0]), 1);
    SCOPED_TRACE("day " + d[0] + ": \"" + note + "\"");
    if (d[1] == "6" || d[1] == "0") {
      EXPECT_EQ(note.rfind(d[1] == "6" ? "  星期六" : "  星期日", 0), 0u);
      ++weekendNotes;
    }
    if (!d[2].empty()) {
      EXPECT_NE(note.find("  " + d[2]), std::string::npos);
    }
    if (d[3] != "0") {
      EXPECT_NE(note.find("补班"), std::string::npos);
    }
  }
  EXPECT_GT(weekendNotes, 0);

  // Printed: one page per employee, each with its title, employee and totals.
  std::string log;
  const fs::path pdf = e2e::PrintFirstSheet(book, *dir_ / "monthly_pdf", log);
  ASSERT_FALSE(pdf.empty()) << log;
  EXPECT_EQ(e2e::PdfPageCount(pdf), n);
  const std::vector<std::string> pages = e2e::PdfPages(pdf);
  ASSERT_EQ(static_cast<int>(pages.size()), n);
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE("page " + std::to_string(k + 1));
    EXPECT_NE(pages[k].find("考勤月报表"), std::string::npos) << pages[k];
    EXPECT_NE(pages[k].find(employees[k][0]), std::string::npos) << pages[k];
    EXPECT_NE(pages[k].find(employees[k][1]), std::string::npos) << pages[k];
    EXPECT_NE(pages[k].find("01月31日"), std::string::npos) << pages[k];
    EXPECT_NE(pages[k].find("合计"), std::string::npos) << pages[k];
    EXPECT_EQ(pages[k].find("###"), std::string::npos) << pages[k];
  }
}

// The summaries: the title, one numbered row per record with the template's expression
// computed by the database, LibreOffice's sums equal to the sums of the rows, the title rows
// on every printed page; the wage detail holds the chosen wage type only.
TEST_F(DemoTest, SummaryReportsNumberSumAndPrintTheirRows) {
  const struct {
    const char* title;
    const char* table;
    const char* where;       // the records exported
    const char* expression;  // of the last column, N
  } reports[] = {
      {"考勤汇总表", "AttenSum", "", "OTHours + WeekendOTHours + HolidayOTHours"},
      {"工资明细报表", "WageDetail", " AND WageType='月薪'",
       "BaseWage + OTPay + Allowance + Bonus"},
  };
  for (const auto& report : reports) {
    SCOPED_TRACE(report.title);
    const fs::path book = Saved(report.title);
    ASSERT_FALSE(book.empty()) << *output_;
    const auto records =
        Rows(std::string("SELECT EmpID, ") + report.expression + " FROM " + report.table +
             " WHERE Yea='2024' AND Mon='01' AND EmpID IN (SELECT EmpID FROM "
             "Persinfo WHERE Factory <> '')" +
             report.where + " ORDER BY rowid");
    // The root of the tree holds the employees placed in a factory.
    const size_t n = records.size();
    ASSERT_GT(n, 1u);

    const XlrdView x = Xlrd(book);
    EXPECT_EQ(x.Fact("sheets"), std::string(report.title) + "|模版");
    EXPECT_EQ(x.At(0, 0), std::string("2024年01月") + report.title);
    EXPECT_EQ(x.Fact("rows"), std::to_string(2 + n + 1));
    EXPECT_EQ(x.Fact("print_titles"), "0:2 0:256");
    const Grid lo = e2e::LibreOfficeGrid(book, *dir_ / (std::string(report.title) + "_csv"));
    for (size_t k = 0; k < n; ++k) {
      EXPECT_EQ(x.At(2 + k, 0), std::to_string(k + 1) + ".0");
      EXPECT_EQ(x.At(2 + k, 1), records[k][0]);
      if (std::string(report.table) == "WageDetail") {
        EXPECT_EQ(x.At(2 + k, 4), "月薪");
      }
      EXPECT_NEAR(Number(Cell(lo, 2 + k, 13)), Number(records[k][1]), 1e-6) << "row " << k + 3;
    }
    EXPECT_EQ(Cell(lo, 2 + n, 0), "合计");
    for (size_t c = 5; c <= 13; ++c) {
      double sum = 0;
      for (size_t k = 0; k < n; ++k) sum += Number(Cell(lo, 2 + k, c));
      EXPECT_NEAR(Number(Cell(lo, 2 + n, c)), sum, 1e-6) << "column " << c + 1;
    }

    std::string log;
    const fs::path pdf =
        e2e::PrintFirstSheet(book, *dir_ / (std::string(report.title) + "_pdf"), log);
    ASSERT_FALSE(pdf.empty()) << log;
    const std::vector<std::string> pages = e2e::PdfPages(pdf);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(static_cast<int>(pages.size()), e2e::PdfPageCount(pdf));
    for (const std::string& page : pages) {
      EXPECT_NE(page.find(std::string("2024年01月") + report.title), std::string::npos) << page;
      EXPECT_NE(page.find("序号"), std::string::npos) << page;
      EXPECT_EQ(page.find("###"), std::string::npos) << page;
    }
    EXPECT_NE(pages.back().find("合计"), std::string::npos) << pages.back();
  }
}

}  // namespace
}  // namespace kq::host
