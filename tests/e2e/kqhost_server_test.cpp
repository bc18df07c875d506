// The host on a MariaDB server (a private one, mariadb_server.h): its schema and demo data
// written into the server hold what the SQLite file holds, `kqhost init --server` records
// the connection without showing its password, and scripted runs on the server print what
// the same runs print on SQLite while writing nothing. One ctest test for the whole binary,
// so that its cases share one server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/db/demo_generator.h"
#include "host/db/host_schema.h"
#include "platform/ado/connection.h"
#include "tests/platform/ado/mariadb_server.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/support/test_paths.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;
using kq::testing::MariaDbServer;
using Result = kq::xls::testing::CommandResult;
using kq::xls::testing::ReadFile;
using kq::xls::testing::RunCommand;

const std::string kKqhost = kq::test::BinDir() + "/kqhost";
constexpr const char* kAdminPassword = "ad;min\"pw'42";
constexpr const char* kReaderPassword = "reader-pw-42";

constexpr const char* kSetup = R"sql(
CREATE USER 'kqadmin'@'localhost' IDENTIFIED BY 'ad;min"pw''42';
GRANT ALL ON `kq\_%`.* TO 'kqadmin'@'localhost';
CREATE USER 'kqreader'@'localhost' IDENTIFIED BY 'reader-pw-42';
GRANT SELECT ON kq_shared.* TO 'kqreader'@'localhost';
CREATE DATABASE kq_shared;
)sql";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// `text` as one word of the shell.
std::string ShellWord(const std::string& text) { return "'" + Replace(text, "'", "'\\''") + "'"; }

// Runs `command` through the shell, standard input from `input`, both outputs captured.
Result Shell(const std::string& command, const std::string& input = "") {
  const fs::path in = fs::temp_directory_path() / ("kq_server_in_" + std::to_string(::getpid()));
  { std::ofstream(in) << input; }
  Result r = RunCommand(command + " < " + ShellWord(in.string()));
  fs::remove(in);
  return r;
}


// Every row of a table, each value with its kind, in a fixed order of our own (so that the
// two databases' collations play no part).
std::vector<std::string> Rows(ado::Connection& cn, const TableDef& table) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < table.columns.size(); ++i) sql += (i ? ", " : "") + table.columns[i].name;
  auto rs = cn.Execute(sql + " FROM " + table.name);
  std::vector<std::string> rows;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string row;
    for (int32_t c = 0; c < rs->FieldCount(); ++c) {
      const Variant v = rs->Fields(c);
      row += std::to_string(static_cast<int>(v.type())) + ":";
      if (v.type() == VarType::Double || v.type() == VarType::Date) {
        char exact[64];
        std::snprintf(exact, sizeof exact, "%.17g", v.ToDouble());
        row += exact;
      } else if (!v.IsNull()) {
        row += v.ToString();
      }
      row += "|";
    }
    rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

class KqhostServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto reason = MariaDbServer::Unavailable()) GTEST_SKIP() << *reason;
    std::string why;
    server_ = kq::testing::SharedMariaDbServer(kSetup, why);
    ASSERT_NE(server_, nullptr) << "the private server did not start: " << why;
    dir_ = server_->folder() /
           ("case_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A database of its own for the current test.
  std::string FreshDatabase(const std::string& name) {
    server_->Admin("CREATE DATABASE " + name);
    return server_->ConnectionString(name, "kqadmin", kAdminPassword);
  }

  // A checksum of every host table, to show that a run wrote nothing.
  std::string Checksums(const std::string& database) {
    std::string tables;
    for (const auto& t : HostTables()) tables += (tables.empty() ? "" : ", ") + t.name;
    return server_->Admin("CHECKSUM TABLE " + tables + " EXTENDED", database);
  }

  MariaDbServer* server_ = nullptr;
  fs::path dir_;
};

TEST_F(KqhostServerTest, TheServerHoldsWhatTheSqliteFileHolds) {
  const std::string cs = FreshDatabase("kq_same");
  const DemoOptions options{7, 25, 2024, 5};
  const fs::path file = dir_ / "host.db";
  GenerateDemoDatabase(file.string(), options);
  ASSERT_EQ(WriteDemoToServer(cs, options), ServerDemo::Written);

  auto sqlite = ado::Connection::Create();
  sqlite->Open("Provider=SQLite;Data Source=" + file.string(), true);
  auto server = ado::Connection::Create();
  server->Open(cs, true);
  for (const auto& table : HostTables()) {
    SCOPED_TRACE(table.name);
    const auto expected = Rows(*sqlite, table);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Rows(*server, table), expected);
  }
  // A second writing keeps what is there.
  EXPECT_EQ(WriteDemoToServer(cs, DemoOptions{99, 3, 2023, 1}), ServerDemo::Kept);
  EXPECT_EQ(server->Execute("SELECT count(*) FROM Persinfo")->Fields(0).ToInt32(), 25);
}

TEST_F(KqhostServerTest, AFailedWritingLeavesNoTablesOfItsOwn) {
  const std::string cs = FreshDatabase("kq_clash");
  // A table of that name, made by someone else, stops the writing half way.
  server_->Admin("CREATE TABLE AttenResult (Other INT)", "kq_clash");
  try {
    WriteDemoToServer(cs, DemoOptions{});
    ADD_FAILURE() << "written over a table of another shape";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("ad;min"), std::string::npos) << e.what();
  }
  EXPECT_EQ(server_->Admin("SHOW TABLES", "kq_clash"), "attenresult\n");

  const std::pair<std::string, std::string> refused[] = {
      {server_->ConnectionString("kq_clash", "kqadmin", "wrong-secret"), "(MariaDB error 1045)"},
      {server_->ConnectionString("kq_nosuch", "kqadmin", kAdminPassword), "(MariaDB error 1049)"},
      {"Provider=SQLite;Data Source=" + (dir_ / "x.db").string(), "MariaDB connection string"},
  };
  for (const auto& [text, why] : refused) {
    SCOPED_TRACE(text);
    try {
      WriteDemoToServer(text, DemoOptions{});
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("wrong-secret"), std::string::npos) << e.what();
    }
  }
}

// The demonstration's kind of run: each plug-in opened, a unit clicked, a search, the lists.
constexpr const char* kScript = R"(clock 2024-01-31 09:30:05
showa monthsheet user=admin title=考勤月报表 table=AttenResult
dump context
node Root.0.1
dump lstEmpInfo
find name=O'Neil
dump lstEmpInfo
close
showa tallysheet user=li title=工资明细报表 table=WageDetail
dump CmbWageType
dump tvwGroup
node Root.1.0
dump lstEmpInfo
find id=00
close
showa tallysheet user=admin title=考勤汇总表 table=dimAttenSum
node Root
close
)";

TEST_F(KqhostServerTest, InitRecordsTheConnectionAndRunsUseItAsTheyUseTheFile) {
  const std::string cs = FreshDatabase("kq_init");
  const fs::path onServer = dir_ / "server";
  const fs::path onFile = dir_ / "file";
  // From standard input: the password stays out of the process list.
  Result init = Shell(kKqhost + " init '" + onServer.string() + "' --seed 11 --employees 30 --server -",
                      cs + "\n");
  ASSERT_EQ(init.status, 0) << init.output;
  EXPECT_EQ(init.output.find("ad;min"), std::string::npos) << init.output;
  EXPECT_NE(init.output.find("wrote the demo data into the server database"), std::string::npos)
      << init.output;
  EXPECT_FALSE(fs::exists(onServer / "system" / "host.db"));
  const fs::path record = onServer / "system" / "connection";
  EXPECT_EQ(ReadFile(record), cs + "\n");
  struct stat st {};
  ASSERT_EQ(::stat(record.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(onServer / "system" / "public.sys").find("ad;min"), std::string::npos);

  Result file = Shell(kKqhost + " init '" + onFile.string() + "' --seed 11 --employees 30");
  ASSERT_EQ(file.status, 0) << file.output;

  const std::string before = Checksums("kq_init");
  Result a = Shell(kKqhost + " run '" + onServer.string() + "' -", kScript);
  Result b = Shell(kKqhost + " run '" + onFile.string() + "' -", kScript);
  EXPECT_EQ(a.status, 0) << a.output;
  EXPECT_EQ(a.output.find("ad;min"), std::string::npos) << a.output;
  EXPECT_EQ(a.output.find("error"), std::string::npos) << a.output;
  EXPECT_NE(a.output.find("Anna O'Neil"), std::string::npos) << a.output;
  EXPECT_EQ(Replace(a.output, onServer.string(), "DIR"), Replace(b.output, onFile.string(), "DIR"));
  EXPECT_EQ(Checksums("kq_init"), before);

  // kqcheck run inside each installation finds its database, the server through its record,
  // and sees the same dictionary and the same template findings.
  const std::string kqcheck = kq::test::BinDir() + "/kqcheck";
  for (const char* args : {" --captions AttenResult", " monthsheet Model/考勤月报表.xls --month 2024-01"}) {
    SCOPED_TRACE(args);
    Result onS = Shell("cd '" + onServer.string() + "' && " + kqcheck + args);
    Result onF = Shell("cd '" + onFile.string() + "' && " + kqcheck + args);
    EXPECT_EQ(onS.status, 0) << onS.output;
    EXPECT_EQ(onS.output.find("ad;min"), std::string::npos) << onS.output;
    EXPECT_EQ(Replace(onS.output, onServer.string(), "DIR"), Replace(onF.output, onFile.string(), "DIR"));
  }

  // Again without --server: the recorded connection stays in use; with it: the data is kept.
  Result again = Shell(kKqhost + " init '" + onServer.string() + "'");
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("uses the server connection recorded"), std::string::npos)
      << again.output;
  Result keep = Shell(kKqhost + " init '" + onServer.string() + "' --server " + ShellWord(cs));
  ASSERT_EQ(keep.status, 0) << keep.output;
  EXPECT_NE(keep.output.find("kept the server database"), std::string::npos) << keep.output;
  EXPECT_EQ(keep.output.find("ad;min"), std::string::npos) << keep.output;
  EXPECT_FALSE(fs::exists(onServer / "system" / "host.db"));
  EXPECT_EQ(Checksums("kq_init"), before);
}

// Every fact xlrd sees in a workbook: sheets, names, cells with their formats, merges, rows
// and columns.
std::string XlrdDump(const fs::path& workbook) {
  const Result r = Shell("/usr/bin/python3 '" + kq::test::SourceDir() +
                         "/tests/platform/xls/fixtures/xlrd_dump.py' " + ShellWord(workbook.string()));
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// The exports of both plug-ins (monthly report, attendance summary, wage detail) on the
// server and on the SQLite file, made from the same generated data, saved side by side.
TEST_F(KqhostServerTest, TheExportsOnTheServerAreTheExportsOnTheFile) {
  const std::string cs = FreshDatabase("kq_exports");
  const fs::path onServer = dir_ / "server";
  const fs::path onFile = dir_ / "file";
  Result a = Shell(kKqhost + " init '" + onServer.string() + "' --seed 5 --employees 24 --server -",
                   cs + "\n");
  ASSERT_EQ(a.status, 0) << a.output;
  Result b = Shell(kKqhost + " init '" + onFile.string() + "' --seed 5 --employees 24");
  ASSERT_EQ(b.status, 0) << b.output;

  // Each export saved into a folder of its own, since two may have the same name.
  const auto script = [](const fs::path& out) {
    const auto save = [&](const char* folder) {
      return "save \"" + (out / folder).string() + "\"\nclose\n";
    };
    return "clock 2024-01-31 09:30:05\n"
           "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
           "node Root.0.1\nconfirm\n" + save("monthly") +
           "showa monthsheet user=admin title=考勤月报表 table=DimAttenResult\n"
           "node Root\nconfirm\n" + save("leavers") +
           "showa tallysheet user=admin title=考勤汇总表 table=AttenSum\n"
           "node Root.1\nconfirm\n" + save("summary") +
           "showa tallysheet user=admin title=工资明细报表 table=WageDetail\n"
           "wagetype 计件\nnode Root\nconfirm\n" + save("wages");
  };
  const std::string before = Checksums("kq_exports");
  Result runA = Shell(kKqhost + " run '" + onServer.string() + "' -", script(dir_ / "out_server"));
  Result runB = Shell(kKqhost + " run '" + onFile.string() + "' -", script(dir_ / "out_file"));
  EXPECT_EQ(runA.status, 0) << runA.output;
  EXPECT_EQ(Replace(Replace(runA.output, onServer.string(), "DIR"), "out_server", "OUT"),
            Replace(Replace(runB.output, onFile.string(), "DIR"), "out_file", "OUT"));
  EXPECT_EQ(Checksums("kq_exports"), before);

  const auto files = [](const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder))
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> names = files(dir_ / "out_file");
  EXPECT_EQ(files(dir_ / "out_server"), names);
  // The monthly report of the unit and of the leavers at least; the summaries as far as
  // this build's engines write them.
  ASSERT_GE(names.size(), 2u) << runB.output;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string expected = XlrdDump(dir_ / "out_file" / name);
    EXPECT_NE(expected.find("cell "), std::string::npos);
    EXPECT_EQ(XlrdDump(dir_ / "out_server" / name), expected);
  }
}

TEST_F(KqhostServerTest, ASelectOnlyAccountServesAnInstallationOfAnExistingServer) {
  ASSERT_EQ(WriteDemoToServer(server_->ConnectionString("kq_shared", "kqadmin", kAdminPassword),
                              DemoOptions{3, 12, 2024, 2}),
            ServerDemo::Written);
  const std::string reader = server_->ConnectionString("kq_shared", "kqreader", kReaderPassword);
  const fs::path dir = dir_ / "reader";
  Result init = Shell(kKqhost + " init '" + dir.string() + "' --server -", reader + "\n");
  ASSERT_EQ(init.status, 0) << init.output;
  EXPECT_NE(init.output.find("kept the server database"), std::string::npos) << init.output;
  EXPECT_EQ(init.output.find(kReaderPassword), std::string::npos) << init.output;
  Result run = Shell(kKqhost + " run '" + dir.string() + "' -",
                     "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
                     "node Root\n");
  EXPECT_EQ(run.status, 0) << run.output;
  // Everyone but number 0012, who has no unit.
  EXPECT_NE(run.output.find("status: 在职人员 人数：11\n"), std::string::npos) << run.output;
}

TEST_F(KqhostServerTest, BadConnectionsAreClearFailuresThatShowNoPassword) {
  const fs::path dir = dir_ / "bad";
  Result wrong = Shell(kKqhost + " init '" + dir.string() + "' --server -",
                       server_->ConnectionString("kq_shared", "kqadmin", "wrong-secret") + "\n");
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.output.find("(MariaDB error 1045)"), std::string::npos) << wrong.output;
  EXPECT_EQ(wrong.output.find("wrong-secret"), std::string::npos) << wrong.output;
  EXPECT_FALSE(fs::exists(dir / "system" / "connection"));

  Result stray = Shell(kKqhost + " init '" + dir.string() + "' --sever 'Password=wrong-secret'");
  EXPECT_NE(stray.status, 0);
  EXPECT_NE(stray.output.find("unknown option --sever"), std::string::npos) << stray.output;
  EXPECT_EQ(stray.output.find("wrong-secret"), std::string::npos) << stray.output;

  // A recorded connection whose password has since changed: the run says so, showing none.
  const std::string cs = server_->ConnectionString("kq_shared", "kqreader", kReaderPassword);
  Result init = Shell(kKqhost + " init '" + dir.string() + "' --server -", cs + "\n");
  ASSERT_EQ(init.status, 0) << init.output;
  server_->Admin("SET PASSWORD FOR 'kqreader'@'localhost' = PASSWORD('changed-pw')");
  Result run = Shell(kKqhost + " run '" + dir.string() + "' -",
                     "showa monthsheet user=admin title=考勤月报表 table=AttenResult\n");
  server_->Admin("SET PASSWORD FOR 'kqreader'@'localhost' = PASSWORD('reader-pw-42')");
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("(MariaDB error 1045)"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(kReaderPassword), std::string::npos) << run.output;
}

// A run that loses its server between two lines: each later step is a clear failure, and
// the host neither crashes nor hangs. A server of its own, since this one is ended.
TEST_F(KqhostServerTest, AServerStoppedInTheMiddleOfARun) {
  std::unique_ptr<MariaDbServer> started;
  ASSERT_NO_THROW(started = std::make_unique<MariaDbServer>());
  MariaDbServer& doomed = *started;
  doomed.Admin("CREATE DATABASE kq_doomed");
  const std::string cs = doomed.ConnectionString("kq_doomed", "root", "");
  const fs::path dir = dir_ / "doomed";
  Result init = Shell(kKqhost + " init '" + dir.string() + "' --employees 10 --server -", cs + "\n");
  ASSERT_EQ(init.status, 0) << init.output;

  int toHost[2], fromHost[2];
  ASSERT_EQ(::pipe(toHost), 0);
  ASSERT_EQ(::pipe(fromHost), 0);
  const pid_t host = ::fork();
  if (host == 0) {
    ::dup2(toHost[0], 0);
    ::dup2(fromHost[1], 1);
    ::dup2(fromHost[1], 2);
    ::close(toHost[1]);
    ::close(fromHost[0]);
    ::execl(kKqhost.c_str(), kKqhost.c_str(), "run", dir.c_str(), "-", nullptr);
    ::_exit(127);
  }
  ::close(toHost[0]);
  ::close(fromHost[1]);
  const std::string first =
      "showa monthsheet user=admin title=考勤月报表 table=AttenResult\nnode Root\n";
  ASSERT_EQ(::write(toHost[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  std::string out;
  char buffer[4096];
  while (out.find("status: ") == std::string::npos) {
    const ssize_t n = ::read(fromHost[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_NE(out.find("status: 在职人员 人数："), std::string::npos) << out;

  doomed.Stop();
  const std::string rest = "node Root.0\nfind name=O'Neil\nclose\n";
  ASSERT_EQ(::write(toHost[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(toHost[1]);
  for (ssize_t n; (n = ::read(fromHost[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  ::close(fromHost[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(host, &status, 0), host);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_LE(WEXITSTATUS(status), 3) << out;
  EXPECT_TRUE(out.find("(MariaDB error 2006)") != std::string::npos ||
              out.find("(MariaDB error 2013)") != std::string::npos)
      << out;
  EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

}  // namespace
}  // namespace kq::host
