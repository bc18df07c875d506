// The demonstration as a new user runs it, its reports then read by a reader that does not
// calculate (xlrd, which shows the results we saved) and by one that does (LibreOffice):
// both show the same totals.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/workbook/calc/formula_results.h"
#include "platform/xls/codec.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const std::string kKqhost = kq::test::BinDir() + "/kqhost";
const std::string kFixtures = kq::test::SourceDir() + "/tests/platform/xls/fixtures/";

using Result = kq::xls::testing::CommandResult;
using kq::xls::testing::RunCommand;

struct CellSeen {
  int type = 0;  // xlrd's: 1 text, 2 number, 4 logical, 5 error
  std::string value;
};
// By sheet, row and column (0-based), every cell of every sheet.
using Cells = std::map<std::tuple<int, int, int>, CellSeen>;

Cells Read(const char* script, const fs::path& file) {
  Result r = RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + kFixtures + script + "' '" +
                   file.string() + "' '*'");
  EXPECT_EQ(r.status, 0) << r.output;
  Cells cells;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int sheet, row, column;
    CellSeen cell;
    fields >> sheet >> row >> column >> cell.type;
    fields.ignore(1);
    std::getline(fields, cell.value);
    cells[{sheet, row, column}] = cell;
  }
  return cells;
}

// Logicals as the numbers LibreOffice holds them as; numbers to 13 significant digits.
std::string Normalised(const CellSeen& c) {
  if (c.type == 4) return "number " + std::string(c.value == "1" || c.value == "True" ? "1" : "0");
  if (c.type == 2) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.13g", std::stod(c.value));
    return std::string("number ") + buf;
  }
  return std::to_string(c.type) + " " + c.value;
}

TEST(DemoReports, XlrdShowsTheResultsLibreOfficeCalculates) {
  if (RunCommand("/usr/bin/python3 -c 'import xlrd' && command -v soffice").status != 0)
    GTEST_SKIP() << "xlrd (/usr/bin/python3) or soffice is not installed";
  const fs::path dir = fs::temp_directory_path() / ("kq_demo_results_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Result demo = RunCommand(kKqhost + " demo '" + dir.string() + "'");
  ASSERT_EQ(demo.status, 0) << demo.output;
  std::vector<fs::path> reports;
  for (const auto& entry : fs::directory_iterator(dir / "Excel"))
    if (entry.path().extension() == ".xls") reports.push_back(entry.path());
  ASSERT_FALSE(reports.empty()) << demo.output;

  std::string convert = "timeout 300 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                        " --headless --norestore --convert-to xlsx --outdir '" + (dir / "lo").string() + "'";
  for (const fs::path& report : reports) convert += " '" + report.string() + "'";
  Result lo = RunCommand(convert);
  for (const fs::path& report : reports) {
    SCOPED_TRACE(report.filename().string());
    const fs::path converted = dir / "lo" / (report.stem().string() + ".xlsx");
    ASSERT_TRUE(fs::exists(converted)) << lo.output;
    // The totals are formulas, and each was saved with a result.
    auto book = kq::xls::LoadWorkbook(report.string());
    size_t formulas = 0;
    for (size_t s = 0; s < book->SheetCount(); ++s)
      book->Sheet(s).ForEachFormula([&](int, int, const kq::workbook::Formula&) { ++formulas; });
    EXPECT_GE(formulas, 8u);  // the summary has eight sums, the monthly report many more
    EXPECT_EQ(kq::workbook::CalculateFormulas(*book).leftOver(), 0u);
    Cells ours = Read("xlrd_values.py", report);
    Cells theirs = Read("xlsx_values.py", converted);
    int numbers = 0, empty = 0;
    for (const auto& [at, cell] : ours) {
      const auto& [sheet, row, column] = at;
      if (cell.type == 1 && cell.value == "\"\"") {
        ++empty;  // what a formula left without a result would show
        continue;
      }
      auto it = theirs.find(at);
      ASSERT_NE(it, theirs.end()) << "sheet " << sheet << " row " << row + 1 << " column " << column + 1;
      EXPECT_EQ(Normalised(cell), Normalised(it->second))
          << "sheet " << sheet << " row " << row + 1 << " column " << column + 1;
      if (cell.type == 2) ++numbers;
    }
    EXPECT_GT(numbers, 100);
    EXPECT_EQ(empty, 0) << "cells that xlrd reads as empty texts";
  }
  fs::remove_all(dir);
}

}  // namespace
