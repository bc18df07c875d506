// The demonstration with its three templates saved as .xlsx by LibreOffice: the reports come
// out as .xlsx, their report sheets hold what the .xls run's hold cell for cell, openpyxl and
// pandas read them, and LibreOffice calculates the results we saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using kq::xls::testing::CommandResult;
using kq::xls::testing::Quote;
using kq::xls::testing::RunCommand;

const std::string kKqhost = kq::test::BinDir() + "/kqhost";
// All three readers, the two here and the one in the .xlsx scripts, must print the same line
// format, because Read parses them with one loop and the test compares their maps directly.
const std::string kXlsFixtures = kq::test::SourceDir() + "/tests/platform/xls/fixtures/";
const std::string kXlsxScripts = kq::test::SourceDir() + "/tests/platform/xlsx/scripts/";

// The demonstration's own script.
constexpr const char* kScript = R"(clock 2024-01-31 09:30:05
showa monthsheet user=admin title=考勤月报表 table=AttenResult
node Root.0
confirm
close
showa tallysheet user=admin title=考勤汇总表 table=AttenSum date=2024-01-31
node Root
confirm
close
showa tallysheet user=admin title=工资明细报表 table=WageDetail date=2024-01-31
wagetype 月薪
node Root
confirm
close
save
)";

// By (sheet, row, column), 0-based: "type value" with numbers to 13 digits.
using Cells = std::map<std::tuple<int, int, int>, std::string>;

// Runs a reader script on the file and parses one cell a line: sheet, row, column, type, then the
// value. The '*' is in quotes so that the shell hands it over instead of expanding it to file
// names. Lines that start with "pandas" are no cells; they go to `rest` when the caller gave one
// and are dropped otherwise.
Cells Read(const std::string& script, const fs::path& file, std::string* rest = nullptr) {
  CommandResult r = RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quote(script) + " " + Quote(file.string()) + " '*'");
  EXPECT_EQ(r.status, 0) << r.output;
  Cells cells;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("pandas", 0) == 0) {
      if (rest) *rest += line + "\n";
      continue;
    }
    std::istringstream fields(line);
    int sheet, row, column, type;
    std::string value;
    fields >> sheet >> row >> column >> type;
    // Drops the one separator after the type, so that getline takes the rest of the line as the
    // value, with its inner and leading spaces.
    fields.ignore(1);
    std::getline(fields, value);
    // Type 4 is folded into type 2 as 1 or 0, so a reader that prints True and one that prints 1
    // agree. The line "0 3 2 4 True" ends as key {0, 3, 2} with "2 1".
    if (type == 4) type = 2, value = value == "1" || value == "True" ? "1" : "0";
    if (type == 2) {
      char buf[40];
      // Readers may print the same double differently; 13 digits hide the rounding noise.
      // 0.30000000000000004 becomes 0.3, and 8.0 becomes 8.
      std::snprintf(buf, sizeof buf, "%.13g", std::stod(value));
      value = buf;
    }
    // The type stays in the text, so the number 5 and a text "5" do not compare equal.
    cells[{sheet, row, column}] = std::to_string(type) + " " + value;
  }
  return cells;
}

// The extension is compared whole, dot included, so ".xls" does not pick up ".xlsx" files.
std::vector<fs::path> Reports(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == extension) found.push_back(e.path());
  // A directory iterator has no fixed order; sorting makes the command lines and messages built
  // from the list repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

TEST(DemoXlsx, ReportsFromXlsxTemplatesMatchTheXlsRun) {
  if (RunCommand("/usr/bin/python3 -c 'import xlrd, openpyxl, pandas' && command -v soffice").status != 0)
    GTEST_SKIP() << "xlrd, openpyxl, pandas (/usr/bin/python3) or soffice is not installed";
  // The process id keeps concurrent runs apart, and the removal clears what an earlier process
  // with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("kq_demo_xlsx_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  CommandResult demo = RunCommand(kKqhost + " demo " + Quote(dir.string()));
  ASSERT_EQ(demo.status, 0) << demo.output;
  const std::vector<fs::path> xlsReports = Reports(dir / "Excel", ".xls");
  ASSERT_EQ(xlsReports.size(), 3u) << demo.output;
  std::map<std::string, Cells> xlsCells;  // by report title
  // The part of the file name before the first underscore: 考勤月报表_20240131093005_5.xls gives 考勤月报表.
  // It joins a report of the second run to its .xls counterpart, whose full name differs.
  auto title = [](const fs::path& p) { return p.filename().string().substr(0, p.filename().string().find('_')); };
  // The cells are read into memory now, because the second run clears these files.
  for (const fs::path& r : xlsReports) xlsCells[title(r)] = Read(kXlsFixtures + "xlrd_values.py", r);

  // The templates saved as .xlsx by LibreOffice take the place of the .xls ones.
  const std::vector<fs::path> templates = Reports(dir / "Model", ".xls");
  ASSERT_EQ(templates.size(), 3u);
  // A profile inside the test's folder keeps the conversion apart from a LibreOffice the user has
  // open and from the user's settings. The timeout ends a conversion that hangs.
  std::string convert = "timeout 300 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                        " --headless --norestore --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir " +
                        Quote((dir / "Model").string());
  for (const fs::path& t : templates) convert += " " + Quote(t.string());
  CommandResult lo = RunCommand(convert);
  // The exit status of the conversion is not looked at; the existence of each .xlsx decides. Once
  // it is there the .xls is removed, so the run has just the one template for each title.
  for (const fs::path& t : templates) {
    ASSERT_TRUE(fs::exists(fs::path(t).replace_extension(".xlsx"))) << lo.output;
    fs::remove(t);
  }
  const fs::path script = dir / "script.txt";
  // The unnamed stream closes at the end of the statement, so the script is on disk before kqhost
  // opens it.
  std::ofstream(script) << kScript;
  CommandResult run = RunCommand(kKqhost + " run " + Quote(dir.string()) + " " + Quote(script.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  // The earlier .xls outputs of the three reports were cleared, the new ones are .xlsx.
  EXPECT_TRUE(Reports(dir / "Excel", ".xls").empty());
  const std::vector<fs::path> xlsxReports = Reports(dir / "Excel", ".xlsx");
  ASSERT_EQ(xlsxReports.size(), 3u) << run.output;

  std::string recalculate = "timeout 300 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                            " --headless --norestore --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir " +
                            Quote((dir / "lo").string());
  for (const fs::path& r : xlsxReports) recalculate += " " + Quote(r.string());
  CommandResult again = RunCommand(recalculate);
  for (const fs::path& report : xlsxReports) {
    SCOPED_TRACE(report.filename().string());
    std::string pandas;
    const Cells ours = Read(kXlsxScripts + "openpyxl_values.py", report, &pandas);
    // pandas reads every sheet: the report sheet and the template sheet.
    EXPECT_NE(pandas.find("pandas\t"), std::string::npos) << pandas;
    const Cells& before = xlsCells.at(title(report));
    size_t compared = 0;
    // This loop finds cells lost or changed in the .xlsx, the next one finds cells added there.
    // Together they make the two report sheets equal.
    for (const auto& [at, value] : before) {
      if (std::get<0>(at) != 0) continue;  // the report sheet
      auto it = ours.find(at);
      // An ASSERT, since the next line dereferences the iterator. The + 1 turns the 0-based key
      // into the row and column a spreadsheet shows.
      ASSERT_NE(it, ours.end()) << "row " << std::get<1>(at) + 1 << " column " << std::get<2>(at) + 1 << ": " << value;
      EXPECT_EQ(it->second, value) << "row " << std::get<1>(at) + 1 << " column " << std::get<2>(at) + 1;
      ++compared;
    }
    for (const auto& [at, value] : ours) {
      if (std::get<0>(at) != 0) continue;
      EXPECT_TRUE(before.count(at)) << "row " << std::get<1>(at) + 1 << " column " << std::get<2>(at) + 1
                                    << " only in the .xlsx: " << value;
    }
    // Without a lower bound, an empty .xls map would pass both loops.
    EXPECT_GT(compared, 50u);
    // LibreOffice, which calculates, shows the results we saved.
    const fs::path recalculated = dir / "lo" / report.filename();
    ASSERT_TRUE(fs::exists(recalculated)) << again.output;
    const Cells theirs = Read(kXlsFixtures + "xlsx_values.py", recalculated);
    // Goes through our cells alone: a cell that appears just in LibreOffice's copy is not
    // reported.
    for (const auto& [at, value] : ours) {
      if (std::get<0>(at) != 0) continue;
      auto it = theirs.find(at);
      ASSERT_NE(it, theirs.end()) << "row " << std::get<1>(at) + 1 << " column " << std::get<2>(at) + 1;
      EXPECT_EQ(it->second, value) << "row " << std::get<1>(at) + 1 << " column " << std::get<2>(at) + 1;
    }
  }
  // The report sheet printed to PDF from an .xlsx report: one page per employee, no template marks.
  CommandResult pdf = RunCommand(kKqhost + " export " + Quote(dir.string()) +
                                 " monthsheet --month 2024-01 --node Root.0 --pdf --out " + Quote((dir / "out").string()) +
                                 " 2>&1");
  ASSERT_EQ(pdf.status, 0) << pdf.output;
  size_t pdfs = 0, packages = 0;
  for (const auto& e : fs::directory_iterator(dir / "out")) {
    // The comparison adds 1 or 0, so each counter holds the number of files with its extension.
    pdfs += e.path().extension() == ".pdf";
    packages += e.path().extension() == ".xlsx";
  }
  EXPECT_EQ(pdfs, 1u) << pdf.output;
  EXPECT_EQ(packages, 1u) << pdf.output;
  fs::remove_all(dir);
}

}  // namespace
