// `kqhost export` as cron runs it: one command line, the written paths on standard output,
// the dialog's texts on standard error, and an exit status for each outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "tests/e2e/installation_test.h"
#include "tests/e2e/sheet_grid.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;
using xls::testing::Quote;
using xls::testing::ReadFile;
using xls::testing::RunCommand;

// Keeps the two output streams apart, since the tests check paths on one and messages on the
// other. The status of -1 stands until Export has run the command.
struct Outcome {
  int status = -1;
  std::vector<std::string> written;  // standard output, one path a line
  std::string err;
};

// The && gives status 0 only when both programs are found on the PATH.
bool HaveOffice() { return RunCommand("command -v soffice && command -v pdfinfo").status == 0; }

class KqhostExportTest : public e2e::InstallationTest {
 protected:
  // An empty `dir` means the fixture's own installation. `args` goes to the shell as it is, so
  // callers quote paths themselves and can pass an empty argument as ''.
  Outcome Export(const std::string& args, const fs::path& dir = {}) {
    // The file for standard error lies beside the installation, not in it, so it cannot show up in
    // the folders the tests list. Its name carries the fixture folder's process id and test name,
    // which keeps tests apart.
    const fs::path err = dir_.parent_path() / (dir_.filename().string() + ".stderr");
    // The parentheses bind the redirection to this one command, whatever RunCommand does with the
    // streams around it.
    const auto r = RunCommand("(" + Kqhost() + " export " + Quote((dir.empty() ? dir_ : dir).string()) + " " +
                              args + " 2> " + Quote(err.string()) + ")");
    Outcome o;
    o.status = r.status;
    std::istringstream lines(r.output);
    // No output gives an empty list, and the newline after the last path adds no empty entry; the
    // tests rely on this when they count paths.
    for (std::string line; std::getline(lines, line);) o.written.push_back(line);
    o.err = ReadFile(err);
    fs::remove(err);
    return o;
  }
  int Count(const std::string& sql) { return db_->Execute(sql)->Fields(0).ToInt32(); }
  // The error_code form turns a missing folder into an empty list instead of an exception. The
  // failure cases need that, as a refused export may not have created its output folder.
  static std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path());
    return files;
  }
};

TEST_F(KqhostExportTest, SavesTheReportPrintsItsPathsAndCopiesThemIntoOut) {
  // Two levels that do not exist yet, so the export has to create the whole path.
  const fs::path out = dir_ / "cron" / "2024-01";
  const Outcome o = Export("monthsheet --month 2024-01 --node Root.0 --out " + Quote(out.string()));
  // These two are ASSERTs because the next line indexes the list.
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(o.written.size(), 2u) << o.err;
  const fs::path saved = o.written[0], copy = o.written[1];
  // The real folder, not the plug-in's bin/../Excel.
  EXPECT_EQ(saved.parent_path(), dir_ / "Excel");
  EXPECT_EQ(copy, out / saved.filename());
  EXPECT_EQ(ReadFile(saved), ReadFile(copy));
  // Two empty files would pass the comparison above as well.
  EXPECT_FALSE(ReadFile(copy).empty());
  const int factory = Count("SELECT count(*) FROM Persinfo WHERE Factory='一厂'");
  // The number comes from the database because the employees are generated. The newline closes it,
  // so an expected 3 does not match a printed 30.
  EXPECT_NE(o.err.find("status: 考勤月报表输出成功！本次共输出人数：" + std::to_string(factory) + "\n"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find("error:"), std::string::npos) << o.err;
}

TEST_F(KqhostExportTest, SummaryWithAWageTypeAndChosenEmployees) {
  Outcome o = Export("tallysheet --title 工资明细报表 --table WageDetail --month 2024-01 --wagetype 月薪");
  ASSERT_EQ(o.status, 0) << o.err;
  // Without --out there is no copy, so one path is printed.
  ASSERT_EQ(o.written.size(), 1u);
  EXPECT_NE(o.written[0].find("/Excel/工资明细报表_"), std::string::npos);

  // Two employees of the factory, by their numbers.
  auto r = db_->Execute("SELECT EmpID FROM Persinfo WHERE Factory='一厂' ORDER BY EmpID DESC LIMIT 2");
  std::string args;
  // Each pass adds " --employee N" with its leading space, so the list can be appended straight
  // after Root.0 below.
  for (; !r->Eof(); r->MoveNext()) args += " --employee " + r->Fields(0).ToString();
  o = Export("monthsheet --from 2024-01-03 --to 2024-01-09 --node Root.0" + args);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("本次共输出人数：2\n"), std::string::npos) << o.err;
}

TEST_F(KqhostExportTest, EachFailureHasItsStatusAndLeavesOutEmpty) {
  // An installation folder with nothing but an empty bin, used for the status 3 check further
  // down.
  fs::create_directories(dir_ / "broken" / "bin");
  // Status 1 stands for a well-formed request that produced no report, 2 for a command line that
  // is refused. Status 3, for an installation that cannot be used, is checked after the loop.
  const struct {
    const char* args;
    int status;
    const char* says;  // on standard error
  } cases[] = {
      {"monthsheet --month 2024-05", 1, "没有纪录可输出"},  // no rows that month
      {"tallysheet --title 没有的报表 --month 2024-01", 1, "no report was made"},  // no template
      {"weeksheet", 2, "monthsheet or tallysheet"},
      {"monthsheet --colour red", 2, "unknown option --colour"},
      {"monthsheet --month 2024-13", 2, "--month wants YYYY-MM"},
      {"monthsheet --month 2024-01 --from 2024-01-01 --to 2024-01-02", 2, "exclude each other"},
      {"monthsheet --from 2024-01-01", 2, "--from and --to go together"},
      {"monthsheet --from 2024-01-09 --to 2024-01-01", 2, "--to is before --from"},
      {"tallysheet --from 2024-01-01 --to 2024-01-31", 2, "tallysheet takes --month"},
      {"monthsheet --wagetype 月薪", 2, "--wagetype is for tallysheet"},
      {"monthsheet --node ''", 2, "--node wants a value"},
      {"monthsheet --month 2024-01 --node Root.9.9", 2, "no node Root.9.9"},
      {"monthsheet --month 2024-01 --employee 9999", 2, "no employee 9999"},
      {"tallysheet --month 2024-01 --wagetype 年薪", 2, "年薪"},
  };
  // The cases share one installation and one output folder, so a file left by one case fails the
  // later ones too; the first trace reported names the culprit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path out = dir_ / "out";
    const Outcome o = Export(std::string(c.args) + " --out " + Quote(out.string()));
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_TRUE(o.written.empty());
    EXPECT_TRUE(Files(out).empty());
    // Nor is anything left under a report's name in Excel/.
    EXPECT_TRUE(Files(dir_ / "Excel").empty());
  }
  // The same command line with its template gone counts as a failed report, status 1, not as a
  // wrong command line.
  fs::remove(dir_ / "Model" / "考勤月报表.xls");
  Outcome o = Export("monthsheet --month 2024-01");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_TRUE(o.written.empty());

  // An installation that cannot be used, and a database that is not the host's.
  EXPECT_EQ(Export("monthsheet", dir_ / "missing").status, 3);
  o = Export("monthsheet", dir_ / "broken");
  EXPECT_EQ(o.status, 3) << o.err;
  // The connection is closed before the file under it is overwritten. The reset makes TearDown,
  // which tests the pointer, skip its own Close.
  db_->Close();
  db_.reset();
  // Text in place of the database: the file exists and opens, but its content is not SQLite's.
  std::ofstream(dir_ / "system" / "host.db", std::ios::trunc) << "not a database";
  o = Export("monthsheet --month 2024-01 --out " + Quote((dir_ / "out").string()));
  EXPECT_EQ(o.status, 3) << o.err;
  EXPECT_TRUE(Files(dir_ / "out").empty());
}

TEST_F(KqhostExportTest, PdfHoldsOnePagePerEmployeeAndNoTemplateSheet) {
  if (!HaveOffice()) GTEST_SKIP() << "LibreOffice (soffice) or pdfinfo (poppler-utils) is not installed";
  const Outcome o = Export("monthsheet --month 2024-01 --node Root.0 --pdf --out " + Quote((dir_ / "out").string()));
  ASSERT_EQ(o.status, 0) << o.err;
  // The report and its PDF, each as saved and as copied to the output folder. The PDF follows its
  // report, hence index 1.
  ASSERT_EQ(o.written.size(), 4u) << o.err;
  const fs::path pdf = o.written[1];
  EXPECT_EQ(pdf, fs::path(o.written[0]).replace_extension(".pdf"));
  const int factory = Count("SELECT count(*) FROM Persinfo WHERE Factory='一厂'");
  EXPECT_EQ(e2e::PdfPageCount(pdf), factory);
  // Every page is a block of the report: its title and the month, never the template's marks.
  const std::vector<std::string> pages = e2e::PdfPages(pdf);
  // The sizes must agree before the loop, or an empty list of pages would pass it.
  ASSERT_EQ(pages.size(), static_cast<size_t>(factory));
  for (const std::string& page : pages) {
    EXPECT_NE(page.find("考勤月报表"), std::string::npos) << page;
    // A brace would come from a mark of the template, either left unfilled or printed with the
    // template sheet.
    EXPECT_EQ(page.find("{"), std::string::npos) << page;
  }
  // Equal bytes show that the output folder holds a copy of this PDF.
  EXPECT_EQ(ReadFile(pdf), ReadFile(dir_ / "out" / pdf.filename()));
}

// The script command: a PDF of each handed-over report beside it, or in a folder of its own.
TEST_F(KqhostExportTest, ScriptPdfPrintsEachReportSheet) {
  if (!HaveOffice()) GTEST_SKIP() << "LibreOffice (soffice) or pdfinfo (poppler-utils) is not installed";
  const fs::path folder = dir_ / "pdfs";
  // `pdf` alone prints beside the saved report, `pdf` with a folder prints into that folder; both
  // act on the report that `save` handed over.
  const auto r = RunScript(
      "showa tallysheet user=admin title=考勤汇总表 table=AttenSum date=2024-01-31\nnode Root.0\nconfirm\nclose\n"
      "save\npdf\npdf " + folder.string() + "\n");
  ASSERT_EQ(r.status, 0) << r.output;
  std::smatch saved;
  // The dot does not match a newline, so the capture stays within the one "saved:" line. It leaves
  // out the extension, which is replaced below.
  ASSERT_TRUE(std::regex_search(r.output, saved, std::regex("saved: (.*)\\.xls\n"))) << r.output;
  // Folds a path such as /t/bin/../Excel/a.pdf into /t/Excel/a.pdf by its text alone, the form the
  // "pdf:" line is expected to print.
  const fs::path beside = fs::path(saved[1].str() + ".pdf").lexically_normal();
  EXPECT_NE(r.output.find("pdf: " + beside.string() + "\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("pdf: " + (folder / beside.filename()).string() + "\n"), std::string::npos) << r.output;
  // The two PDFs are compared by the text of their pages, not by their bytes.
  EXPECT_EQ(e2e::PdfPages(beside), e2e::PdfPages(folder / beside.filename()));
  // The summary of the factory: one sheet of rows, its pages those of the report alone.
  const std::vector<std::string> pages = e2e::PdfPages(beside);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("考勤汇总表"), std::string::npos) << pages[0];
  for (const std::string& page : pages) EXPECT_EQ(page.find("行基准点"), std::string::npos) << page;
}

// A build without Qt: show says which packages add the desktop, and how to do without it.
TEST_F(KqhostExportTest, ShowWithoutTheToolkitSaysHowToAddIt) {
  const fs::path bin = dir_ / "bin-without-qt";
  fs::create_directories(bin);
  // Copies the program and its shared libraries except libkq_ui_qt.so, which makes this folder
  // look like a build without the desktop.
  for (const auto& e : fs::directory_iterator(kq::test::BinDir())) {
    const std::string name = e.path().filename().string();
    if (name == "kqhost" || (e.path().extension() == ".so" && name != "libkq_ui_qt.so"))
      fs::copy_file(e.path(), bin / name);
  }
  const auto r = RunCommand((bin / "kqhost").string() + " show " + Quote(dir_.string()) +
                            " monthsheet user=admin title=考勤月报表 table=AttenResult --gui");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("apt-get install --no-install-recommends qt6-base-dev"), std::string::npos) << r.output;
  // The advice must carry the folder the user gave, ready to be run.
  EXPECT_NE(r.output.find("kqhost run " + dir_.string() + " SCRIPT"), std::string::npos) << r.output;
}

// A plain TEST without the fixture: help needs no installation.
TEST(KqhostHelpTest, HelpIsOnStandardOutputAndNamesEveryOption) {
  const fs::path err = fs::temp_directory_path() / ("kq_help_" + std::to_string(getpid()));
  const auto r = RunCommand("(" + kq::test::BinDir() + "/kqhost" + " --help 2> " + Quote(err.string()) + ")");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFile(err), "");
  fs::remove(err);
  // The last three words are options of the showa line rather than of the command line, and help
  // has to explain them too.
  for (const char* word : {"init", "demo", "run", "export", "show", "schema", "--seed", "--employees", "--month",
                           "--server", "--title", "--table", "--user", "--from", "--to", "--node", "--employee",
                           "--wagetype", "--caption", "--out", "--pdf", "--gui", "--snapshot", "date=", "lang=",
                           "caption="})
    EXPECT_NE(r.output.find(word), std::string::npos) << word;
  // Without a command: the usage, on standard error, status 2.
  const auto bare = RunCommand("(" + kq::test::BinDir() + "/kqhost" + " > /dev/null)");
  EXPECT_EQ(bare.status, 2);
  EXPECT_NE(bare.output.find("usage: kqhost init"), std::string::npos) << bare.output;
}

}  // namespace
}  // namespace kq::host
