// kqhost as a user runs it: `kqhost init` makes an installation with a generated database,
// `kqhost run` drives the plug-ins' dialog from a script, and the printed events are checked
// against the database.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/basic/variant.h"
#include "tests/e2e/installation_test.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;

const std::string kKqhost = kq::test::BinDir() + "/kqhost";

using Result = kq::xls::testing::CommandResult;
using kq::xls::testing::ReadFile;
using kq::xls::testing::RunCommand;

class KqhostRunTest : public e2e::InstallationTest {
 protected:
  Result RunFromStdin(const std::string& script) {
    const fs::path file = dir_ / "stdin.txt";
    std::ofstream(file) << script;
    return RunCommand(kKqhost + " run '" + dir_.string() + "' - < '" + file.string() + "'");
  }

  // A copy of the installation's database changed by `sql` (through the sqlite3 shell, which
  // has no HOSTTEXT collation: compare host text columns with COLLATE BINARY).
  fs::path EditedCopyOfTheDatabase(const std::string& sql) {
    const fs::path copy = dir_ / "edited.db";
    fs::copy_file(dir_ / "system" / "host.db", copy, fs::copy_options::overwrite_existing);
    std::ofstream(dir_ / "edit.sql") << sql << ";\n";
    Result edit = RunCommand("/usr/bin/sqlite3 '" + copy.string() + "' < '" + (dir_ / "edit.sql").string() + "'");
    EXPECT_EQ(edit.status, 0) << edit.output;
    return copy;
  }

  std::string Count(const std::string& sql) {
    auto r = db_->Execute(sql);
    return r->Fields(0).ToString();
  }
  // The list as the host writes it for these rows (all numbers have four digits).
  std::string ListDump(const std::string& sql) {
    auto r = db_->Execute(sql);
    std::string out = "lstEmpInfo: " + std::to_string(r->RecordCount()) + " entries, 0 selected\n";
    for (int i = 0; !r->Eof(); r->MoveNext(), ++i)
      out += "lstEmpInfo[" + std::to_string(i) + "]: \"" + r->Fields("EmpID").ToString() + "     " +
             r->Fields("Employee").ToString() + "\"\n";
    return out;
  }

};

TEST_F(KqhostRunTest, InitInstallsRegistersAndKeepsWhatExists) {
  for (const char* p : {"bin/libmonthsheet.so", "bin/libtallysheet.so", "bin/libkqhost_components.so",
                        "bin/libkq_com.so", "bin/libkq_ado.so", "bin/libkq_ui.so", "bin/libkq_basic.so",
                        "system/public.sys", "system/host.db", "system/registry",
                        "Model/考勤月报表.xls", "Model/考勤汇总表.xls", "Model/工资明细报表.xls"})
    EXPECT_TRUE(fs::is_regular_file(dir_ / p)) << p;
  EXPECT_TRUE(fs::is_directory(dir_ / "Model"));
  EXPECT_TRUE(fs::is_directory(dir_ / "Excel"));
  const std::string registry = ReadFile(dir_ / "system" / "registry");
  for (const char* progId : {"monthsheet.KQ", "tallysheet.KQ", "Corekit.Cls_DataBase",
                             "hub_Shared.ClassModule", "hub_Access.Auth", "hub_Locale.cls_Language"})
    EXPECT_NE(registry.find(std::string("ProgID\\") + progId + "\\CLSID="), std::string::npos) << progId;
  // Relative to the registry's folder, so that a copy of the installation runs its own.
  EXPECT_NE(registry.find("InprocServer32=../bin/libtallysheet.so\n"), std::string::npos);

  std::ofstream(dir_ / "system" / "public.sys", std::ios::app) << "[mine]\nkey=1\n";
  const std::string database = ReadFile(dir_ / "system" / "host.db");
  Result again = RunCommand(kKqhost + " init '" + dir_.string() + "' --seed 99");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(ReadFile(dir_ / "system" / "public.sys").find("[mine]\nkey=1\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "system" / "host.db"), database);
  EXPECT_EQ(ReadFile(dir_ / "system" / "registry"), registry);
}

TEST_F(KqhostRunTest, MonthsheetTreeSearchSelectionAndSettings) {
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult   # the monthly report\n"
      "node Root.0.1\n"
      "select 0 2\n"
      "expect status 共选中人数：2\n"
      "find name=O'Neil\n"
      "dump lstEmpInfo\n"
      "find id=000\n"
      "spin month 2\n"
      "dump dtpEndDate\n"
      "close\n"
      "dump settings\n");
  // Root.0.1 is the second department of the first factory in name order.
  const std::string depts = Count("SELECT group_concat(Dept, ',') FROM (SELECT DISTINCT Dept FROM "
                                  "(SELECT Dept FROM Persinfo WHERE Factory='一厂' UNION SELECT Dept FROM "
                                  "DimissionInfo WHERE Factory='一厂') ORDER BY Dept)");
  ASSERT_EQ(depts, "品管部,生产部,行政部");
  const std::string second = Count("SELECT count(*) FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'");
  EXPECT_EQ(r.output, "status: 在职人员 人数：" + second +
                       "\n"
                       "status: 共选中人数：2\n"
                       "status: 在职人员 人数：1\n" +
                       ListDump("SELECT EmpID, Employee FROM Persinfo WHERE EmpID='0008'") +
                       // An exact number in monthsheet: 000 is nobody's.
                       "status: 在职人员 人数：0\n"
                       "dtpEndDate: 2024-02-29\n"
                       "settings: ; settings shared by the host and its report plug-ins\n"
                       "settings: \n"
                       "settings: [考勤月报表]\n"
                       "settings: BeginDateFlag=0\n"
                       "settings: EndDateFlag=0\n"
                       "settings: BeginDateValue=1\n"
                       "settings: EndDateValue=29\n");
  EXPECT_EQ(r.status, 0);
}

// select replaces the whole selection and clicks once; an entry outside the list changes
// nothing, neither the selection nor the status.
TEST_F(KqhostRunTest, SelectReplacesTheSelectionAndClicksOnce) {
  Result r = RunScript(
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "node Root.0.1\n"
      "select 0 2\n"
      "select 1\n"
      "select 0 99\n"
      "dump lstEmpInfo\n");
  const std::string dept = "FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'";
  ASSERT_GE(std::stoi(Count("SELECT count(*) " + dept)), 3);
  std::string list = ListDump("SELECT EmpID, Employee " + dept + " ORDER BY rowid");
  list.replace(list.find("0 selected"), 10, "1 selected");
  const size_t second = list.find("lstEmpInfo[1]: ");
  list.insert(list.find('\n', second), " selected");
  EXPECT_EQ(r.output, "status: 在职人员 人数：" + Count("SELECT count(*) " + dept) +
                       "\n"
                       "status: 共选中人数：2\n"
                       "status: 共选中人数：1\n"
                       "error: line 5: 381:Invalid property array index\n" +
                       list);
  EXPECT_EQ(r.status, 0);
}

TEST_F(KqhostRunTest, TallysheetWageTypeFilterUnderTheUsersRights) {
  Result r = RunFromStdin(
      "showa tallysheet user=li title=工资明细报表 table=WageDetail\n"
      "dump CmbWageType\n"
      "wagetype 计件\n"
      "node Root.1.0\n"
      "dump lstEmpInfo\n"
      "find id=00\n");
  // li sees 一厂/品管部/品检组 and 二厂/生产部: Root.1.0 is 二厂's 生产部.
  const std::string listed =
      ListDump("SELECT EmpID, Employee FROM Persinfo WHERE Factory='二厂' AND Dept='生产部' AND "
               "WageType='计件' ORDER BY Dept, Team, EmpID");
  const std::string count = Count("SELECT count(*) FROM Persinfo WHERE Factory='二厂' AND Dept='生产部' AND "
                                  "WageType='计件'");
  // A search by number in tallysheet matches any number containing it, still under the rights.
  const std::string found = Count(
      "SELECT count(*) FROM Persinfo WHERE EmpID LIKE '%00%' AND ((Factory='二厂' AND Dept='生产部') OR "
      "(Factory='一厂' AND Dept='品管部' AND Team='品检组'))");
  EXPECT_EQ(r.output, "CmbWageType: \"\", entries: \"\" \"月薪\" \"计件\" \"计时\"\n"
                   "status: 在职人员 人数：" + count + "\n" + listed +
                       "status: 在职人员 人数：" + found + "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(found, "0");
}

TEST_F(KqhostRunTest, DatesTitleAndKeysReachTheDialogAndTheSettingsFile) {
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "dates 2023-12-26 2024-01-25\n"
      "key name 13\n"  // Enter with both boxes empty: no search
      "close\n"
      "showa tallysheet user=admin title=考勤汇总表 table=AttenSum\n"
      "title \"一月 汇总\"\n"
      "dump TextTitle\n"
      "close\n"
      "dump settings\n");
  EXPECT_EQ(r.output,
            "TextTitle: \"一月 汇总\"\n"
            "settings: ; settings shared by the host and its report plug-ins\n"
            "settings: \n"
            "settings: [考勤月报表]\n"
            "settings: BeginDateFlag=-1\n"
            "settings: EndDateFlag=0\n"
            "settings: BeginDateValue=26\n"
            "settings: EndDateValue=25\n"
            "settings: \n"
            "settings: [考勤汇总表]\n"
            "settings: BeginDateFlag=0\n"
            "settings: EndDateFlag=0\n"
            "settings: BeginDateValue=1\n"
            "settings: EndDateValue=30\n"
            "settings: Title=一月 汇总\n");
  EXPECT_EQ(r.status, 0);
}

// The edition reaches the plug-ins' string tables: their texts and the monthly settings
// section follow it.
TEST_F(KqhostRunTest, TraditionalEditionChangesThePlugInsTextsAndSection) {
  Result r = RunScript(
      "edition traditional\n"
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "node Root\n"
      "select 0\n"
      "close\n"
      "dump settings\n");
  const std::string all = Count("SELECT count(*) FROM Persinfo WHERE Factory IS NOT NULL");
  EXPECT_EQ(r.output, "status: 在职人员 人數：" + all +
                       "\n"
                       "status: 共選中人數：1\n"
                       "settings: ; settings shared by the host and its report plug-ins\n"
                       "settings: \n"
                       "settings: [考勤月報表]\n"
                       "settings: BeginDateFlag=0\n"
                       "settings: EndDateFlag=0\n"
                       "settings: BeginDateValue=1\n"
                       "settings: EndDateValue=31\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(KqhostRunTest, DimissionReportListsFormerEmployees) {
  Result r = RunScript(
      "showa monthsheet user=admin title=考勤月报表 table=dimATTENresult\n"
      "node Root\n"
      "dump context\n");
  const std::string left = Count("SELECT count(*) FROM DimissionInfo WHERE Factory IS NOT NULL");
  EXPECT_NE(r.output.find("status: 离职人员 人数：" + left + "\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("context: PersonTable = \"DimissionInfo\"\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("context: ReportTable = \"dimATTENresult\"\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("context: GroupCondition = \" Factory=Factory\"\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.status, 0);
}

TEST_F(KqhostRunTest, BoxesOfABrokenDictionaryAreAnsweredFromTheScript) {
  // Another database without the tree dictionary's root entry.
  const fs::path broken = EditedCopyOfTheDatabase("DELETE FROM Dict_Pub WHERE ParID = 0");
  Result r = RunScript("db " + broken.string() +
                       "\n"
                       "answer ok\n"
                       "showa tallysheet user=admin title=考勤汇总表 table=AttenSum\n"
                       "dump tvwGroup\n");
  EXPECT_EQ(r.output.substr(0, r.output.find("tvwGroup:")),
            "msgbox: 提示信息 | 无信息记录 | OK | information\n"
            "answered: OK\n"
            "msgbox: 提示信息 | 13,Type mismatch | OK | information\n"
            "answered: OK (default, nothing queued)\n");
  // The host's own tree replaces the partial one.
  EXPECT_NE(r.output.find("tvwGroup:   Root.1 \"二厂\" expanded\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.status, 0);
}

TEST_F(KqhostRunTest, InputBoxesTakeTheScriptsText) {
  // A second monthly template makes the confirmation ask which one to use.
  fs::copy_file(dir_ / "Model" / "考勤月报表.xls", dir_ / "Model" / "考勤月报表_旧.xls");
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "node Root.0.1\n"
      "answer yes\n"
      "answer 1\n"
      "confirm\n");
  const std::string second = Count("SELECT count(*) FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'");
  const std::string asked =
      "status: 在职人员 人数：" + second +
      "\n"
      "status: \n"
      "inputbox: 选择模版…… | 系统检测到有多个模版文件，请输入数字键选择模版：\\n0，考勤月报表.xls\\n1，"
      "考勤月报表_旧.xls | 0\n"
      "answered: \"1\"\n";
  ASSERT_EQ(r.output.substr(0, asked.size()), asked) << r.output;
  // A valid choice asks nothing more; the yes queued first was never needed.
  EXPECT_EQ(r.output.find("msgbox:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("note: 1 queued answer was not used\n"), std::string::npos) << r.output;
}

TEST_F(KqhostRunTest, AConfirmationPrintsEveryStatusItShows) {
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "node Root.0.1\n"
      "confirm\n");
  const std::string second = Count("SELECT count(*) FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'");
  const std::string output = dir_.string() + "/Excel/考勤月报表_20240131093005_" + second + ".xls";
  // Emptied, then the progress text, then the outcome: three changes within one command.
  // Every chosen employee has January's rows, so each gets a block.
  EXPECT_EQ(r.output, "status: 在职人员 人数：" + second +
                       "\n"
                       "status: \n"
                       "status: 您已选取[" + second + "]人的信息进行输出，正在处理中……\n"
                       "status: 考勤月报表输出成功！本次共输出人数：" + second + "\n"
                       "handed-over: " + output + "\n"
                       "saved: " + output + "\n") << r.output;
  EXPECT_EQ(r.status, 0);
}

// The monthly report as two programs we did not write read it: xlrd reads the saved
// workbook's cells, print area and page breaks; LibreOffice computes the totals.
TEST_F(KqhostRunTest, TheMonthlyReportReadsBackInXlrdAndLibreOffice) {
  if (RunCommand("/usr/bin/python3 -c 'import xlrd' && command -v soffice").status != 0)
    GTEST_SKIP() << "xlrd (/usr/bin/python3) or soffice is not installed";
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "node Root.0.1\n"
      "confirm\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string dept = "FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'";
  const int people = std::stoi(Count("SELECT count(*) " + dept));
  ASSERT_GE(people, 2);
  const fs::path file = dir_ / "Excel" / ("考勤月报表_20240131093005_" + std::to_string(people) + ".xls");
  ASSERT_TRUE(fs::exists(file)) << r.output;

  // The sample template: row end mark in row 8, base row 4, 31 days: blocks of 35 rows,
  // day rows 4 to 34 and the totals in row 35; 出勤工时 in column H, the block A to N.
  const int height = 35;
  const fs::path script = dir_ / "read.py";
  std::ofstream(script) <<
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
      "print('sheets', '|'.join(s.name for s in b.sheets()))\n"
      "s = b.sheet_by_index(0)\n"
      "print('rows', s.nrows)\n"
      "print('breaks', ' '.join(str(r) for r, c0, c1 in s.horizontal_page_breaks))\n"
      "for n in b.name_obj_list:\n"
      "  if n.name == 'Print_Area':\n"
      "    _, r0, r1, c0, c1 = n.area2d()\n"
      "    print('print_area', r0, r1, c0, c1)\n"
      "def v(r, c):\n"
      "  x = s.cell_value(r - 1, c - 1)\n"
      "  return str(int(x)) if isinstance(x, float) and x == int(x) else str(x)\n"
      "for k in range(int(sys.argv[2])):\n"
      "  t = k * 35\n"
      "  print('block', k, v(t + 1, 1), v(t + 2, 2), v(t + 2, 5), v(t + 2, 11), v(t + 4, 1), "
      "v(t + 5, 2).strip() or '-', v(t + 34, 1), v(t + 35, 2))\n";
  Result xl = RunCommand("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' " +
                    std::to_string(people));
  ASSERT_EQ(xl.status, 0) << xl.output;
  std::string expected = "sheets 考勤月报表|模版\nrows " + std::to_string(people * height) + "\nbreaks";
  for (int k = 1; k < people; ++k) expected += " " + std::to_string(k * height);
  expected += "\nprint_area 0 " + std::to_string(people * height) + " 0 14\n";
  auto employees = db_->Execute("SELECT EmpID, Employee " + dept + " ORDER BY EmpID");
  for (int k = 0; !employees->Eof(); employees->MoveNext(), ++k) {
    const std::string id = employees->Fields("EmpID").ToString();
    auto second = db_->Execute("SELECT OnDuty1 FROM AttenResult WHERE EmpID='" + id +
                               "' AND WkDate='2024-01-02'");
    const Variant punch = second->RecordCount() ? second->Fields(0) : Variant();
    expected += "block " + std::to_string(k) + " 考勤月报表 " + id + " " +
                employees->Fields("Employee").ToString() + " 2024-1 01月01日 " +
                (punch.IsNull() ? "-" : punch.ToString()) + " 01月31日 合计\n";
  }
  EXPECT_EQ(xl.output, expected);

  // LibreOffice computes the sums of the first block's totals row as the database does; the
  // CSV holds the values, not the text the cells' number formats show.
  const fs::path out = dir_ / "lo";
  fs::create_directories(out);
  Result lo = RunCommand("timeout 180 soffice -env:UserInstallation=file://" + (out / "profile").string() +
                    " --headless --norestore --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false' "
                    "--outdir '" + out.string() + "' '" + file.string() + "'");
  std::ifstream csv(out / (file.stem().string() + ".csv"));
  ASSERT_TRUE(csv) << lo.output;
  std::string line;
  for (int row = 1; row <= height && std::getline(csv, line); ++row) {
  }
  auto sum = db_->Execute("SELECT round(sum(WorkHours), 2) FROM AttenResult WHERE EmpID = (SELECT min(EmpID) " +
                          dept + ") AND WkDate BETWEEN '2024-01-01' AND '2024-01-31'");
  std::vector<std::string> fields;
  std::stringstream cells(line);
  for (std::string f; std::getline(cells, f, ',');) fields.push_back(f);
  ASSERT_GE(fields.size(), 8u) << line;
  EXPECT_EQ(fields[1], "合计");
  EXPECT_NEAR(std::stod(fields[7]), sum->Fields(0).ToDouble(), 1e-9) << line;
}

TEST_F(KqhostRunTest, FailedExpectStopsTheRun) {
  Result r = RunScript(
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "expect status \"nothing yet\"\n"
      "node Root\n");
  EXPECT_EQ(r.output, "expect failed: line 2: status is \"\", not \"nothing yet\"\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(KqhostRunTest, LinesThatCannotBeUnderstoodNameTheirNumber) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"frobnicate\n", "error: line 1: unknown command \"frobnicate\"\n"},
      {"# comment\n\nnode Root\n", "error: line 3: no dialog is open (showa first)\n"},
      {"title \"open\n", "error: line 1: a quote is not closed\n"},
      {"showa monthsheet user=a title=b\n", "error: line 1: showa needs user=, title= and table=\n"},
      {"showa excel user=a title=b table=c\n",
       "error: line 1: showa monthsheet or showa tallysheet, not \"excel\"\n"},
      {"clock someday\n", "error: line 1: \"someday\" is not a date (YYYY-MM-DD[THH:MM:SS])\n"},
      // A misspelt or repeated argument of showa would otherwise be dropped without a word.
      {"showa monthsheet user=a title=b table=c langtype=1\n",
       "error: line 1: showa takes user=, title=, table=, date=, lang= and caption=, not "
       "\"langtype=1\"\n"},
      {"showa tallysheet user=a title=b table=c user=d\n", "error: line 1: showa names user= twice\n"},
      // The language code goes in as a 16-bit integer; a larger one must not wrap around.
      {"showa monthsheet user=a title=b table=c lang=70000\n",
       "error: line 1: lang is a 16-bit whole number (-32768 to 32767), not \"70000\"\n"},
      // Words beyond a command's values: an unquoted blank would cut a path or a date short.
      {"db /tmp/my file.db\n",
       "error: line 1: \"file.db\" is one word too many (values with blanks are written in "
       "double quotes); usage: db PATH\n"},
      {"clock 2024-01-31 09:30:05 now\n",
       "error: line 1: \"now\" is one word too many (values with blanks are written in double "
       "quotes); usage: clock YYYY-MM-DD [HH:MM:SS]\n"},
      {"close now\n",
       "error: line 1: \"now\" is one word too many (values with blanks are written in double "
       "quotes); usage: close\n"},
      {"# a comment may follow a command\nconfirm # at once\n",
       "error: line 2: no dialog is open (showa first)\n"},
  };
  for (const auto& c : cases) {
    Result r = RunScript(c.script);
    EXPECT_EQ(r.output, c.message) << c.script;
    EXPECT_EQ(r.status, 2) << c.script;
  }
}

TEST_F(KqhostRunTest, FailuresOfTheDialogAreEventsAndTheRunGoesOn) {
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "spin year 2051\n"
      "node Root.9\n"
      "answer yes\n"
      "dump TxtYear\n");
  EXPECT_EQ(r.output,
            "error: line 3: 380:Invalid property value\n"
            "error: line 4: 35601:Element not found\n"
            "TxtYear: \"2024\"\n"
            "note: 1 queued answer was not used\n");
  EXPECT_EQ(r.status, 0);
}

// Every captioned label of tallysheet follows the host's language, the title label included.
TEST_F(KqhostRunTest, TallysheetTitleLabelInEveryLanguage) {
  Result r = RunScript(
      "showa tallysheet user=admin title=考勤汇总表 table=AttenSum lang=0\n"
      "dump Label5\n"
      "close\n"
      "showa tallysheet user=admin title=考勤汇总表 table=AttenSum lang=1\n"
      "dump Label5\n"
      "close\n"
      "showa tallysheet user=admin title=考勤汇总表 table=AttenSum lang=2\n"
      "dump Label5\n"
      "dump Label1\n");
  EXPECT_EQ(r.output, "Label5: \"标题：\"\nLabel5: \"標題：\"\nLabel5: \"Title:\"\nLabel1: \"No.:\"\n");
  EXPECT_EQ(r.status, 0);
}

// A reference year the year spin does not take leaves the year box at its design text; the
// range formed from it is not stored, and the next dialog opens on its own month.
TEST_F(KqhostRunTest, ADialogOn1999StoresNoRangeAndA2024DialogOpensOnItsMonth) {
  std::ofstream(dir_ / "system" / "public.sys", std::ios::app)
      << "\n[考勤月报表]\nBeginDateFlag=-1\nEndDateFlag=0\nBeginDateValue=26\nEndDateValue=25\n";
  const std::string before = ReadFile(dir_ / "system" / "public.sys");
  Result r = RunScript(
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult date=1999-03-15\n"
      "dump TxtYear\n"
      "close\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult date=2024-03-01\n"
      "dump dtpBeginDate\n"
      "dump dtpEndDate\n"
      "dump context\n");
  EXPECT_EQ(r.output.substr(0, r.output.find("context:")),
            "TxtYear: \"1949\"\n"
            "dtpBeginDate: 2024-02-26\n"
            "dtpEndDate: 2024-03-25\n");
  for (const char* kept : {"BeginDateFlag = -1", "EndDateFlag = 0", "BeginDateValue = 26", "EndDateValue = 25"})
    EXPECT_NE(r.output.find(std::string("context: ") + kept + "\n"), std::string::npos) << kept << "\n" << r.output;
  EXPECT_EQ(ReadFile(dir_ / "system" / "public.sys"), before);
  EXPECT_EQ(r.status, 0);
}

// The root caption query fails (the dictionary has no caption for the factory column): the
// id lookup still runs with the empty caption, and its boxes follow the root's.
TEST_F(KqhostRunTest, AFailingRootQueryIsFollowedByTheIdLookup) {
  const fs::path broken = EditedCopyOfTheDatabase("DELETE FROM TableInfo WHERE FieldName = 'Factory' COLLATE BINARY");
  Result r = RunScript("db " + broken.string() +
                       "\n"
                       "showa tallysheet user=admin title=考勤汇总表 table=AttenSum\n");
  std::istringstream lines(r.output);
  std::vector<std::string> boxes;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("msgbox: ", 0) == 0) boxes.push_back(line);
  ASSERT_EQ(boxes.size(), 3u) << r.output;
  EXPECT_EQ(boxes[0].rfind("msgbox: 提示信息 | 3021,", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[0].substr(boxes[0].size() - 19), " | OK | information");
  EXPECT_EQ(boxes[1], "msgbox: 提示信息 | 无信息记录 | OK | information");
  EXPECT_EQ(boxes[2], "msgbox: 提示信息 | 13,Type mismatch | OK | information");
  EXPECT_EQ(r.status, 0);
}

// Clearing earlier outputs takes this report's own only, also when the export then stops
// for want of a template: other reports whose names begin with the title keep theirs, and
// so does a workbook the user saved there.
TEST_F(KqhostRunTest, AnExportWithoutATemplateDeletesOnlyItsOwnEarlierOutputs) {
  for (const char* t : {"考勤汇总表.xls", "考勤月报表.xls"}) fs::remove(dir_ / "Model" / t);
  const std::vector<std::string> others{"考勤_2024.xls", "考勤汇总表 年度总结(手工).xls",
                                        "考勤汇总表_20240101080000_3.xls", "考勤月报表_20240101080000_5.xls"};
  for (const auto& name : others) std::ofstream(dir_ / "Excel" / name) << name;
  std::ofstream(dir_ / "Excel" / "考勤_20240101080000_2.xls") << "earlier";
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa tallysheet user=admin title=考勤 table=AttenSum\n"
      "node Root.0\n"
      "confirm\n");
  EXPECT_NE(r.output.find("msgbox: 提示信息 | "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("模版文件是以“考勤”开头的Excel文件"), std::string::npos) << r.output;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_ / "Excel")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = others;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  for (const auto& name : others) EXPECT_EQ(ReadFile(dir_ / "Excel" / name), name);
  EXPECT_EQ(r.status, 0);
}

// Dialogs closing in four host processes at once, each writing its own sections key by key.
TEST_F(KqhostRunTest, FourConcurrentRunsKeepEverySettingOfEveryDialog) {
  constexpr int kRuns = 4, kDialogs = 10;
  std::string command;
  for (int p = 0; p < kRuns; ++p) {
    std::string script;
    for (int d = 0; d < kDialogs; ++d)
      script += "showa tallysheet user=admin title=R" + std::to_string(p) + "_" + std::to_string(d) +
                " table=AttenSum\ntitle T" + std::to_string(p * 100 + d) + "\nclose\n";
    const fs::path file = dir_ / ("run" + std::to_string(p) + ".txt");
    std::ofstream(file) << script;
    command += kKqhost + " run '" + dir_.string() + "' '" + file.string() + "' > '" + file.string() +
               ".output' 2>&1 || echo failed " + std::to_string(p) + " & ";
  }
  Result all = RunCommand(command + "wait");
  EXPECT_EQ(all.output, "");
  const std::string settings = ReadFile(dir_ / "system" / "public.sys");
  int complete = 0;
  for (int p = 0; p < kRuns; ++p) {
    for (int d = 0; d < kDialogs; ++d) {
      const std::string section = "[R" + std::to_string(p) + "_" + std::to_string(d) + "]\n";
      const std::string keys = "BeginDateFlag=0\nEndDateFlag=0\nBeginDateValue=1\nEndDateValue=30\nTitle=T" +
                               std::to_string(p * 100 + d) + "\n";
      if (settings.find(section + keys) != std::string::npos) ++complete;
    }
  }
  EXPECT_EQ(complete, kRuns * kDialogs) << settings;
}

// A user the permission component does not know: its failure is shown, and the dialog keeps
// nothing of the dictionary's tree, which knows no rights.
TEST_F(KqhostRunTest, AnUnknownUserInTallysheetSeesNoTreeAndConfirmStopsAtTheEmployeeCheck) {
  Result r = RunScript(
      "showa tallysheet user=nobody title=考勤汇总表 table=AttenSum\n"
      "dump tvwGroup\n"
      "confirm\n"
      "dump context\n");
  EXPECT_EQ(r.output.substr(0, r.output.find("context:")),
            "msgbox:  | 70:Permission denied: the host has no user \"nobody\" | OK | none\n"
            "answered: OK (default, nothing queued)\n"
            "tvwGroup: 0 nodes\n"
            "status: 请选择人员,再输出报表！\n");
  EXPECT_NE(r.output.find("context: GroupCondition = \"\"\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.status, 0);
}

// An installation whose registry or database cannot be used ends the run with status 3 and
// names what is wrong.
TEST_F(KqhostRunTest, AnUnusableInstallationEndsTheRunWithStatus3) {
  const fs::path registry = dir_ / "system" / "registry";
  const fs::path database = dir_ / "system" / "host.db";
  const std::string savedRegistry = ReadFile(registry);
  const std::string show = "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n";
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string message;
  } cases[] = {
      {"no registry", [&] { fs::remove(registry); },
       "error: line 1: the registry " + registry.string() + " is missing; kqhost init makes it\n"},
      {"a folder for the registry", [&] { fs::remove(registry); fs::create_directory(registry); },
       "error: line 1: the registry " + registry.string() + " cannot be used: "},
      {"an empty database", [&] { std::ofstream(database, std::ios::trunc); },
       "error: line 1: the database " + database.string() + " is not the host's: it lacks the tables "},
      {"a foreign database", [&] { std::ofstream(database, std::ios::trunc) << "not a database, just text\n"; },
       "error: line 1: cannot open the database " + database.string() + ": The database file '" +
           database.string() + "' cannot be read: file is not a database\n"},
  };
  const std::string savedDatabase = ReadFile(database);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    Result r = RunScript(show + "node Root\n");
    EXPECT_EQ(r.output.substr(0, c.message.size()), c.message) << r.output;
    EXPECT_EQ(r.status, 3) << r.output;
    std::error_code ec;
    fs::remove_all(registry, ec);
    std::ofstream(registry, std::ios::binary) << savedRegistry;
    std::ofstream(database, std::ios::binary | std::ios::trunc) << savedDatabase;
  }
  // Which tables are missing is said by name.
  std::ofstream(database, std::ios::trunc);
  Result r = RunScript(show);
  for (const char* table : {"TableInfo", "Dict_Pub", "Persinfo", "DimissionInfo"})
    EXPECT_NE(r.output.find(table), std::string::npos) << table << "\n" << r.output;
}

// Two inits at once on a fresh folder: one makes the database, the other keeps it.
TEST_F(KqhostRunTest, ConcurrentInitsCreateTheDatabaseOnce) {
  const fs::path fresh = dir_ / "fresh";
  const std::string init = kKqhost + " init '" + fresh.string() + "' --employees 200";
  Result r = RunCommand(init + " > '" + dir_.string() + "/a.output' & " + init + " > '" + dir_.string() + "/b.output' & wait");
  const std::string a = ReadFile(dir_ / "a.output"), b = ReadFile(dir_ / "b.output");
  const std::string created = "created " + (fresh / "system" / "host.db").string();
  const std::string kept = "kept " + (fresh / "system" / "host.db").string();
  EXPECT_NE(a.find(created) == std::string::npos, b.find(created) == std::string::npos) << a << b;
  EXPECT_NE(a.find(kept) == std::string::npos, b.find(kept) == std::string::npos) << a << b;
  for (const auto& e : fs::directory_iterator(fresh / "system"))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// What a script says that is not what the user meant.
TEST_F(KqhostRunTest, MessagesSayWhatIsWrong) {
  // A byte-order mark left by an editor before the first command.
  Result r = RunScript("\xEF\xBB\xBFshowa tallysheet user=admin title=工资明细报表 table=WageDetail\n"
                       "wagetype 年薪\n"
                       "wagetype 计件\n"
                       "dump CmbWageType\n");
  EXPECT_EQ(r.output,
            "error: line 2: 380:CmbWageType has no entry \"年薪\"; its entries are \"\", \"月薪\", \"计件\", \"计时\"\n"
            "CmbWageType: \"计件\", entries: \"\" \"月薪\" \"计件\" \"计时\"\n");
  EXPECT_EQ(r.status, 0);

  for (const char* code : {"999999", "-1", "65536"}) {
    r = RunScript("showa monthsheet user=admin title=考勤月报表 table=AttenResult\nkey id " + std::string(code) + "\n");
    EXPECT_EQ(r.output, "error: line 2: a character code is 0 to 65535, not \"" + std::string(code) + "\"\n");
    EXPECT_EQ(r.status, 2);
  }

  // A registry without the plug-in's entry: the ProgID and the registry file are named.
  const fs::path registry = dir_ / "system" / "registry";
  std::istringstream in(ReadFile(registry));
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find("monthsheet") == std::string::npos) kept += line + "\n";
  std::ofstream(registry, std::ios::trunc) << kept;
  r = RunScript("showa monthsheet user=admin title=考勤月报表 table=AttenResult\n");
  EXPECT_EQ(r.output, "error: line 1: 429:ActiveX component can't create object: \"monthsheet.KQ\" is not "
                   "registered in " + registry.string() + "\n");
}

// A batch keeps what it made with save DIR: the next export of the report clears Excel/ of
// the earlier output, the copy in DIR stays and opens in another reader.
TEST_F(KqhostRunTest, SaveIntoAFolderKeepsAnOutputTheNextExportClears) {
  const fs::path kept = dir_ / "kept";
  Result r = RunScript(
      "clock 2024-01-31 09:30:05\n"
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
      "node Root.0.1\n"
      "confirm\n"
      "save " + kept.string() + "\n"
      "clock 2024-01-31 10:00:00\n"
      "confirm\n");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string first = "考勤月报表_20240131093005_" +
                            Count("SELECT count(*) FROM Persinfo WHERE Factory='一厂' AND Dept='生产部'") + ".xls";
  EXPECT_NE(r.output.find("saved: " + (kept / first).string() + "\n"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir_ / "Excel" / first));
  ASSERT_TRUE(fs::is_regular_file(kept / first));
  Result read = RunCommand("/usr/bin/python3 -c \"import xlrd,sys; b=xlrd.open_workbook(sys.argv[1]); "
                      "print(b.nsheets > 0 and b.sheet_by_index(0).nrows > 0)\" '" + (kept / first).string() + "'");
  EXPECT_EQ(read.output, "True\n");
}

}  // namespace
}  // namespace kq::host
