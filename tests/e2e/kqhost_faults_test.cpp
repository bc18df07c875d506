// kqhost under the faults an unlucky user or an attacker meets: a busy database, links
// planted in the output folder, copied and half-made installations, a full disk, killed and
// concurrent runs. Each is run as a user runs it, through `kqhost init` and `kqhost run`.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"
#include "platform/xlsx/codec.h"
#include "tests/e2e/installation_test.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::e2e {
namespace {

namespace fs = std::filesystem;
using xls::testing::Quote;
using xls::testing::ReadFile;
using xls::testing::RunCommand;

// The monthly report of the factory 一厂's second department, at a fixed time, so that the
// output's name is known before the run.
constexpr const char* kMonthlyExport =
    "clock 2024-01-31 09:30:05\n"
    "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
    "node Root.0.1\n"
    "confirm\n"
    "close\n";

class KqhostFaultsTest : public InstallationTest {
 protected:
  std::string DepartmentSize() {
    return db_
        ->Execute("SELECT count(*) FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'")
        ->Fields(0)
        .ToString();
  }
  // The name the monthly export above gives its output.
  std::string MonthlyOutputName() {
    return "考勤月报表_20240131093005_" + DepartmentSize() + ".xls";
  }
  std::string SuccessStatus() { return "status: 考勤月报表输出成功！本次共输出人数：" + DepartmentSize() + "\n"; }

  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whether `path` is a filled monthly report: the report sheet in front of the template
  // sheet, as xlrd reads them. The bare template has no sheet 模版.
  static bool IsAFilledReport(const fs::path& path) {
    const Result read = RunCommand(
        "/usr/bin/python3 -c \"import xlrd,sys; b=xlrd.open_workbook(sys.argv[1]); "
        "print(b.sheet_names()[:2])\" " + Quote(path.string()));
    return read.output == "['考勤月报表', '模版']\n";
  }
  // Whether `path` is a workbook xlrd reads with at least one row on its first sheet.
  static bool IsAReport(const fs::path& path) {
    const Result read = RunCommand(
        "/usr/bin/python3 -c \"import xlrd,sys; b=xlrd.open_workbook(sys.argv[1]); "
        "print(b.sheet_names()[0], b.sheet_by_index(0).nrows > 0)\" " + Quote(path.string()));
    return read.output == "考勤月报表 True\n";
  }
};

// A write lock another program holds for a moment is waited out: the export succeeds, where
// it used to fail as a bad template or a foreign database.
TEST_F(KqhostFaultsTest, AWriteLockOfAMomentIsWaitedOut) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "system" / "host.db").c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto run = std::async(std::launch::async, [&] { return RunScript(kMonthlyExport); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  const Result r = run.get();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(SuccessStatus()), std::string::npos) << r.output;
}

// Output names are predictable. A link planted under the coming name is replaced by the
// report; nothing is written where it points. A template that is a link to a private file
// gives a report with the normal permissions of a new file.
TEST_F(KqhostFaultsTest, AnOutputNeverFollowsALinkAndGetsNormalPermissions) {
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  const fs::path output = dir_ / "Excel" / MonthlyOutputName();
  fs::create_symlink(elsewhere / "planted.xls", output);
  fs::rename(dir_ / "Model" / "考勤月报表.xls", elsewhere / "private.xls");
  ::chmod((elsewhere / "private.xls").c_str(), 0600);
  fs::create_symlink(elsewhere / "private.xls", dir_ / "Model" / "考勤月报表.xls");

  const Result r = RunScript(std::string(kMonthlyExport) + "save\n");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Names(elsewhere), std::vector<std::string>{"private.xls"});
  ASSERT_FALSE(fs::is_symlink(output));
  EXPECT_TRUE(IsAReport(output));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(output.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

// A copy of a whole installation is an installation of its own: it loads its own plug-ins
// and writes into its own Excel folder, also once the original is gone.
TEST_F(KqhostFaultsTest, ACopiedInstallationRunsOnItsOwn) {
  const fs::path copy = dir_.string() + "_copy";
  fs::remove_all(copy);
  ASSERT_EQ(RunCommand("cp -a " + Quote(dir_.string()) + " " + Quote(copy.string())).status, 0);
  const auto runIn = [&](const fs::path& root) {
    std::ofstream(root / "script.txt") << kMonthlyExport << "save\n";
    return RunCommand(InstallationTest::Kqhost() + " run " + Quote(root.string()) + " " +
                      Quote((root / "script.txt").string()));
  };
  Result r = runIn(copy);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Names(dir_ / "Excel").empty()) << "the copy wrote into the original";
  EXPECT_TRUE(IsAReport(copy / "Excel" / MonthlyOutputName()));

  fs::rename(dir_, dir_.string() + "_gone");
  r = runIn(copy);
  fs::rename(dir_.string() + "_gone", dir_);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(SuccessStatus()), std::string::npos) << r.output;
  fs::remove_all(copy);
}

// init checks what it can before it makes anything, and a failure leaves nothing behind.
TEST_F(KqhostFaultsTest, AFailedInitLeavesNothing) {
  const fs::path fresh = dir_ / "fresh";
  const struct {
    const char* options;
    const char* said;
  } cases[] = {
      {"--employees 100000", "between 1 and 9999"},
      {"--employees 0", "between 1 and 9999"},
      {"--month 2024-13", "month must be 1 to 12"},
      {"--server 'Provider=SQLite;Data Source=/x.db'", "MariaDB connection string"},
      // No server listens on port 1 of this machine.
      {"--server 'Provider=MariaDB;Server=127.0.0.1;Port=1;Database=kq;User ID=kq'", "server"},
  };
  for (const auto& c : cases) {
    const Result r = RunCommand(Kqhost() + " init " + Quote(fresh.string()) + " " + c.options);
    EXPECT_NE(r.status, 0) << c.options;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << c.options << ": " << r.output;
    EXPECT_FALSE(fs::exists(fresh)) << c.options << " left the installation half made";
  }
  // A failure part way, once folders are made: a file where the Model folder goes.
  fs::create_directory(fresh);
  std::ofstream(fresh / "Model") << "not a folder";
  const Result r = RunCommand(Kqhost() + " init " + Quote(fresh.string()));
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_EQ(Names(fresh), std::vector<std::string>{"Model"});

  const Result help = RunCommand(Kqhost() + " --help");
  EXPECT_NE(help.output.find("how many employees it generates, 1 to 9999"), std::string::npos)
      << help.output;
}

// The save of the report is part of the export. A disk that fills up as the report is
// written (here a file size limit, which the template's copy stays under) fails the export
// with the disk's failure in the box and the failure in the status; no file is left under
// the report's name, and the earlier output is gone as every export's clearing removes it.
TEST_F(KqhostFaultsTest, AFullDiskFailsTheExportAndLeavesNoReportBehind) {
  std::ofstream(dir_ / "Excel" / "考勤月报表_20240101080000_5.xls") << "an earlier output";
  std::ofstream(dir_ / "script.txt") << kMonthlyExport;
  const Result r = RunCommand("/bin/bash -c " +
                              Quote("trap \"\" XFSZ; ulimit -f 20; exec " + Kqhost() + " run " +
                                    dir_.string() + " " + (dir_ / "script.txt").string()));
  EXPECT_NE(r.output.find("msgbox: 提示信息 | 61:Disk full: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("status: 考勤月报表输出失败！\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("输出成功"), std::string::npos) << r.output;
  EXPECT_TRUE(Names(dir_ / "Excel").empty()) << "a report or its copy is left";
}

// Killed at any moment, an export leaves no file named as a report that holds the bare
// template; the next run removes what the killed ones left and exports as usual.
TEST_F(KqhostFaultsTest, KilledRunsLeaveNoUnfilledReportAndTheNextRunCleansUp) {
  std::ofstream(dir_ / "script.txt") << kMonthlyExport;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunScript(kMonthlyExport).status, 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started).count();
  for (const auto& e : fs::directory_iterator(dir_ / "Excel")) fs::remove(e.path());

  std::mt19937 random(24);
  for (int kill = 0; kill < 6; ++kill) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(Kqhost().c_str(), "kqhost", "run", dir_.c_str(), (dir_ / "script.txt").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % took));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    for (const std::string& name : Names(dir_ / "Excel")) {
      if (name.front() == '.') continue;  // a hidden copy of the killed run
      EXPECT_TRUE(IsAFilledReport(dir_ / "Excel" / name)) << name << " after kill " << kill;
    }
  }
  const Result r = RunScript(kMonthlyExport);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(SuccessStatus()), std::string::npos) << r.output;
  EXPECT_EQ(Names(dir_ / "Excel"), std::vector<std::string>{MonthlyOutputName()});
  EXPECT_TRUE(IsAFilledReport(dir_ / "Excel" / MonthlyOutputName()));
  for (const std::string& name : Names(dir_ / "system"))
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " is left in system";
}

// Eight exports of one report started together: each waits for the one before it, none
// loses its copy to another's clearing, and the last one's report stands.
TEST_F(KqhostFaultsTest, EightExportsOfOneReportAtOnceAllSucceed) {
  std::ofstream(dir_ / "script.txt") << kMonthlyExport;
  std::vector<std::future<Result>> runs;
  for (int i = 0; i < 8; ++i)
    runs.push_back(std::async(std::launch::async, [&] {
      return RunCommand(Kqhost() + " run " + Quote(dir_.string()) + " " +
                        Quote((dir_ / "script.txt").string()));
    }));
  for (auto& run : runs) {
    const Result r = run.get();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(SuccessStatus()), std::string::npos) << r.output;
  }
  EXPECT_EQ(Names(dir_ / "Excel"), std::vector<std::string>{MonthlyOutputName()});
  EXPECT_TRUE(IsAFilledReport(dir_ / "Excel" / MonthlyOutputName()));
}

// The host's reference date in mid-month: each dialog opens on the whole month, and
// opening and closing leaves the stored range where it was.
TEST_F(KqhostFaultsTest, AMidMonthDateOpensTheWholeMonthEveryTime) {
  std::string script = "clock 2024-03-20 09:00:00\n";
  for (int i = 0; i < 3; ++i)
    script +=
        "showa monthsheet user=admin title=考勤月报表 table=AttenResult date=2024-01-15\n"
        "dump dtpBeginDate\n"
        "dump dtpEndDate\n"
        "close\n";
  const Result r = RunScript(script);
  ASSERT_EQ(r.status, 0) << r.output;
  std::string once = "dtpBeginDate: 2024-01-01\ndtpEndDate: 2024-01-31\n";
  EXPECT_EQ(r.output, once + once + once);
}

// The installation's monthly template with its template sheet edited.
void EditMonthlyTemplate(const fs::path& root,
                         const std::function<void(workbook::Worksheet&)>& edit) {
  const std::string path = (root / "Model" / "考勤月报表.xls").string();
  auto book = xls::LoadWorkbook(path);
  edit(book->Sheet(static_cast<size_t>(book->activeSheet)));
  xls::SaveWorkbook(*book, path);
}

void Put(workbook::Worksheet& sheet, int row, int column, const std::string& text) {
  sheet.SetValue(row, column, workbook::CellValue(text));
}

// An expression that reads another table (the users and their passwords here) is refused
// with a box naming its cell before any query runs; kqcheck names it too.
TEST_F(KqhostFaultsTest, AnExpressionWithASubqueryIsRefusedBeforeAnyQuery) {
  // H4 of the sample is the day expression [出勤工时].
  EditMonthlyTemplate(dir_, [](workbook::Worksheet& s) {
    Put(s, 4, 8, "[出勤工时]||(SELECT group_concat(UserName) FROM HostUser)");
  });
  const Result r = RunScript(kMonthlyExport);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("msgbox: 提示信息 | 5:模版单元格 H4 的表达式含有不允许的内容，无法输出："
                          "SELECT\\n表达式只能由报表的字段、运算符和函数组成。 | OK/Cancel"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("status: 考勤月报表输出失败！\n"), std::string::npos) << r.output;
  EXPECT_TRUE(Names(dir_ / "Excel").empty());

  const Result check = RunCommand(kq::test::BinDir() + "/kqcheck monthsheet " +
                                  Quote((dir_ / "Model" / "考勤月报表.xls").string()) + " --db " +
                                  Quote((dir_ / "system" / "host.db").string()));
  EXPECT_EQ(check.status, 1) << check.output;
  EXPECT_NE(check.output.find("  H4: the expression [出勤工时]||(SELECT"), std::string::npos)
      << check.output;
}

// An installation of 300 employees whose monthly block is 235 rows once January's 31 days
// are in (the row end mark moved from A8 to A208): 70,500 rows, more than an .xls sheet
// holds. `asXlsx` puts the template there as .xlsx instead.
fs::path TallBlockInstallation(const fs::path& root, bool asXlsx) {
  EXPECT_EQ(RunCommand(kq::test::BinDir() + "/kqhost init " + Quote(root.string()) + " --seed 5 --employees 300").status, 0);
  EditMonthlyTemplate(root, [](workbook::Worksheet& s) {
    Put(s, 8, 1, "");
    Put(s, 208, 1, "结束");
  });
  if (asXlsx) {
    const fs::path xlsTemplate = root / "Model" / "考勤月报表.xls";
    xlsx::SaveWorkbook(*xls::LoadWorkbook(xlsTemplate.string()), (root / "Model" / "考勤月报表.xlsx").string());
    fs::remove(xlsTemplate);
  }
  std::ofstream(root / "script.txt") << "clock 2024-01-31 09:30:05\n"
                                        "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
                                        "node Root\n"
                                        "confirm\n";
  return root;
}

xls::testing::CommandResult RunScriptOf(const fs::path& root) {
  return RunCommand(kq::test::BinDir() + "/kqhost run " + Quote(root.string()) + " " + Quote((root / "script.txt").string()));
}

// More employees than one sheet holds blocks for are refused before the query reads their
// days, with the limit for this template in the edition's words.
TEST_F(KqhostFaultsTest, MoreEmployeesThanTheSheetHoldsAreRefusedWithTheLimit) {
  const fs::path big = TallBlockInstallation(dir_ / "big", false);
  const Result r = RunScriptOf(big);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("msgbox: 提示信息 | 选取的人数太多，无法输出：此模版每人占235行，一张工作表最多"
                          "65536行，最多只能输出278人，本次选取了"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("1004:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("status: 考勤月报表输出失败！\n"), std::string::npos) << r.output;
  EXPECT_TRUE(Names(big / "Excel").empty());
}

// The same employees and template as .xlsx: the report's 70,500 rows fit its grid, and
// openpyxl finds every employee's block, the last one's included.
TEST_F(KqhostFaultsTest, AnXlsxTemplateHoldsMoreRowsThanXls) {
  if (RunCommand(std::string(xls::testing::kPython) + " -c 'import openpyxl'").status != 0)
    GTEST_SKIP() << "python3-openpyxl is not installed";
  const fs::path big = TallBlockInstallation(dir_ / "big", true);
  const Result r = RunScriptOf(big);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("选取的人数太多"), std::string::npos) << r.output;
  const std::vector<std::string> reports = Names(big / "Excel");
  ASSERT_EQ(reports.size(), 1u) << r.output;
  ASSERT_NE(reports[0].find(".xlsx"), std::string::npos) << reports[0];
  const std::string script = R"py(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = max(wb.worksheets, key=lambda w: w.max_row)
ids = [(i, row[1]) for i, row in enumerate(ws.iter_rows(min_col=1, max_col=2, values_only=True), 1) if row[0] == "工号："]
evenly = all(row == k * 235 + 2 for k, (row, _) in enumerate(ids))
print(len(ids) >= 290, evenly, len(set(v for _, v in ids)) == len(ids), ids[-1][0] > 65536, ids[-1][1] is not None)
)py";
  const Result read = RunCommand(std::string(xls::testing::kPython) + " -c " + Quote(script) + " " +
                                 Quote((big / "Excel" / reports[0]).string()));
  ASSERT_EQ(read.status, 0) << read.output;
  // A block of 235 rows for each employee with days in January (nearly all of the 300), one
  // below the other, each with its own number, the last one's past row 65,536.
  EXPECT_EQ(read.output, "True True True True True\n");
}

// A script that cannot be read, or whose line has no end, ends the run with a status that
// says so, never as a run that did everything.
TEST_F(KqhostFaultsTest, UnreadableScriptsEndTheRunWithTheReason) {
  std::ofstream(dir_ / "long.txt") << "clock 2024-01-31\n" << std::string(70000, '#') << "\n";
  const struct {
    std::string script;
    int status;
    const char* says;
  } cases[] = {
      {dir_.string(), 3, "it is a folder, not a file"},
      {(dir_ / "none.txt").string(), 3, "cannot read the script"},
      {"/proc/self/mem", 3, "cannot read the script /proc/self/mem"},
      {"/dev/zero", 2, "error: line 1: the line is longer than 65536 bytes"},
      {(dir_ / "long.txt").string(), 2, "error: line 2: the line is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    const Result r = RunCommand(Kqhost() + " run " + Quote(dir_.string()) + " " + Quote(c.script));
    EXPECT_EQ(r.status, c.status) << c.script << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << ": " << r.output;
  }
}

// `kqhost show` with a display no server answers on ends with status 2 and the reason,
// before the desktop toolkit (which would abort the process) is started.
TEST_F(KqhostFaultsTest, ShowWithoutAReachableDisplaySaysSo) {
  const struct {
    const char* display;
    const char* says;
  } cases[] = {{":97", "no X server answers on DISPLAY=:97"},
               {"nonsense", "DISPLAY=nonsense names no display"}};
  if (fs::exists("/tmp/.X11-unix/X97")) GTEST_SKIP() << "a server runs on display :97";
  for (const auto& c : cases) {
    const Result r = RunCommand("env -u WAYLAND_DISPLAY DISPLAY=" + std::string(c.display) + " " +
                                Kqhost() + " show " + Quote(dir_.string()) +
                                " monthsheet user=admin title=考勤月报表 table=AttenResult");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace kq::e2e
