// The summary reports as a user gets them: `kqhost run` exports the attendance summary and
// the wage detail of a generated installation, and two programs we did not write read the
// saved workbooks back: xlrd for the cells as stored, LibreOffice for the sums it computes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/ado/connection.h"
#include "tests/e2e/installation_test.h"
#include "tests/e2e/sheet_grid.h"
#include "tests/platform/xls/interop_tools.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;

using xls::testing::Quote;

using Result = kq::xls::testing::CommandResult;
using kq::xls::testing::RunCommand;

using e2e::Cell;
using e2e::Grid;
using e2e::ParseGrid;

// xlrd's view of a workbook: the sheet names, then every cell of the first sheet as stored
// (numbers in repr, formulas as the value xlrd reads).
constexpr const char* kXlrdDump = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
print("\t".join(book.sheet_names()))
sheet = book.sheet_by_index(0)
for r in range(sheet.nrows):
    cells = []
    for c in range(sheet.ncols):
        v = sheet.cell_value(r, c)
        cells.append(repr(v) if isinstance(v, float) else str(v))
    print("\t".join(cells))
)";

class SummaryExportTest : public e2e::InstallationTest {
 protected:
  // The one output in Excel/ whose name starts with `prefix`.
  fs::path Output(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir_ / "Excel"))
      if (e.path().filename().string().rfind(prefix + "_", 0) == 0) found.push_back(e.path());
    return found.size() == 1 ? found.front() : fs::path();
  }
  Grid Xlrd(const fs::path& book) const {
    const fs::path script = dir_ / "dump.py";
    std::ofstream(script) << kXlrdDump;
    const Result r = RunCommand(std::string(xls::testing::kPython) + " " + Quote(script.string()) + " " +
                           Quote(book.string()));
    EXPECT_EQ(r.status, 0) << r.output;
    return ParseGrid(r.output, '\t');
  }
  // LibreOffice's first sheet, with the formulas computed by LibreOffice.
  Grid LibreOffice(const fs::path& book) const {
    const Grid grid = e2e::LibreOfficeGrid(book, dir_ / "csv");
    EXPECT_FALSE(grid.empty()) << book;
    return grid;
  }
  std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> rows;
    for (Ref<ado::Recordset> r = db_->Execute(sql); !r->Eof(); r->MoveNext()) {
      std::vector<std::string> row;
      for (int i = 0; i < r->FieldCount(); ++i)
        row.push_back(r->Fields(i).IsNull() ? "" : r->Fields(i).ToString());
      rows.push_back(row);
    }
    return rows;
  }
  static double Number(const std::string& text) { return text.empty() ? 0 : std::stod(text); }

  // Checks one exported report: the title, one numbered row per record in query order with
  // its values, and LibreOffice's totals of `summed` columns (numbers from 0 for A).
  void CheckReport(const fs::path& book, const std::string& reportName, const std::string& title,
                   const std::string& valuesSql, const std::vector<int>& summed) {
    ASSERT_FALSE(book.empty());
    const auto expected = Rows(valuesSql);
    ASSERT_GT(expected.size(), 1u);
    const Grid x = Xlrd(book);
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(x[0], (std::vector<std::string>{reportName, "模版"}));
    EXPECT_EQ(Cell(x, 1, 0), title);
    // Line 0 of xlrd's dump names the sheets, so line r holds row r; the model row of the
    // sample templates is row 3.
    const size_t firstRow = 3;
    for (size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE("record " + std::to_string(k + 1));
      EXPECT_EQ(Cell(x, firstRow + k, 0), std::to_string(k + 1) + ".0");
      // The sample templates format the employee number as text: its zeros stay.
      EXPECT_EQ(Cell(x, firstRow + k, 1), expected[k][0]);
      for (size_t c = 0; c < expected[k].size(); ++c) {
        const std::string& want = expected[k][c];
        const std::string got = Cell(x, firstRow + k, c + 1);
        char* end = nullptr;
        const double n = std::strtod(want.c_str(), &end);
        if (!want.empty() && *end == '\0')  // numbers (and numeric texts) are stored as numbers
          EXPECT_NEAR(Number(got), n, 1e-9) << "column " << c + 1;
        else
          EXPECT_EQ(got, want.empty() ? "0.0" : want) << "column " << c + 1;
      }
    }
    const Grid lo = LibreOffice(book);
    const size_t totals = firstRow + expected.size() - 1;  // the template's row 4, from line 0
    EXPECT_EQ(Cell(lo, totals, 0), "合计");
    for (int c : summed) {
      double sum = 0;
      for (const auto& row : expected) sum += Number(row[c - 1]);
      EXPECT_NEAR(Number(Cell(lo, totals, c)), sum, 1e-6) << "totals of column " << c + 1;
    }
  }

};

TEST_F(SummaryExportTest, AttendanceSummaryAndWageDetailAreSavedWithRowsTitleAndSums) {
  const Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa tallysheet user=admin title=考勤汇总表 table=AttenSum\n"
      "title 生产部\n"
      "node Root.0.1\n"
      "confirm\n"
      "close\n"
      "showa tallysheet user=admin title=工资明细报表 table=WageDetail\n"
      "title 工资\n"
      "node Root.0.1\n"
      "confirm\n"
      "close\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string dept = "FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'";
  const std::string people = Rows("SELECT count(*) " + dept)[0][0];
  EXPECT_NE(r.output.find("status: 报表输出成功！本次共输出人数：" + people + "\n"), std::string::npos)
      << r.output;
  const std::string chosen = " WHERE EmpID IN (SELECT EmpID " + dept + ") AND Yea='2024' AND Mon='01'";
  CheckReport(Output("考勤汇总表"), "考勤汇总表", "2024年01月生产部",
              "SELECT EmpID, Employee, Dept, Team, ShouldDays, WorkDays, WorkHours, LateTimes, "
              "EarlyTimes, AbsentDays, LeaveHours, OTHours FROM AttenSum" + chosen + " ORDER BY rowid",
              {5, 6, 7, 8, 9, 10, 11, 12});
  CheckReport(Output("工资明细报表"), "工资明细报表", "2024年01月工资",
              "SELECT EmpID, Employee, Dept, WageType, BaseWage, OTPay, Allowance, Bonus, "
              "Deduction, Insurance, Tax, NetPay FROM WageDetail" + chosen + " ORDER BY rowid",
              {5, 6, 7, 8, 9, 10, 11, 12});
}

}  // namespace
}  // namespace kq::host
