// The MariaDB provider against a private server (mariadb_server.h). The whole binary is one
// ctest test, so that its cases share one server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>

#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/ado/read_snapshot.h"
#include "platform/ado/sql_literal.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/caught_error.h"
#include "tests/platform/ado/mariadb_server.h"

namespace kq::ado {
namespace {

using kq::testing::MariaDbServer;
using kq::ado::testing::CaughtError;

// Drives the MariaDB provider through Connection and Recordset against a real server on a Unix
// socket and checks what comes back: session settings, rows, types, parameters and errors. The
// fixture gives each test one server shared by the whole binary, filled once by kSetup.
// Connections under test are opened by the fixture or from a connection string, while Admin reads
// and changes the same data through the server's own client, independent of the provider. Data
// outlives a test, so Scratch must hold exactly one row again when a test ends. The test that
// pauses and stops a server starts its own.
constexpr const char* kWriterPassword = "se;cr\"et'pw";  // ";" and both quotes
constexpr const char* kReaderPassword = "reader-pw";

// The test database: a person table, a daily table in the host's shapes, and one of every
// type the provider reads.
constexpr const char* kSetup = R"sql(
CREATE DATABASE kqtest CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE kqtest;
CREATE TABLE TableInfo (TableName VARCHAR(50) NOT NULL, FieldName VARCHAR(50) NOT NULL,
                        Info VARCHAR(50), PRIMARY KEY (TableName, FieldName));
INSERT INTO TableInfo VALUES ('Persinfo', 'EmpID', '工号'), ('Persinfo', 'Employee', '姓名'),
                             ('AttenResult', 'OnDuty1', '上班1');
CREATE TABLE Persinfo (EmpID VARCHAR(15) NOT NULL PRIMARY KEY, Employee VARCHAR(20),
                       JoinDate DATE);
INSERT INTO Persinfo VALUES ('0001', '王伟', '2020-03-01'), ('0008', 'Anna O''Neil', NULL),
                            ('0012', 'x\\'' OR 1=1 -- ', '2021-07-15');
CREATE TABLE AttenResult (EmpID VARCHAR(15) NOT NULL, WkDate DATE NOT NULL,
                          OnDuty1 VARCHAR(5), HoliOTName VARCHAR(20), PRIMARY KEY (EmpID, WkDate));
INSERT INTO AttenResult VALUES ('0001', '2024-05-01', NULL, '劳动节'),
                               ('0001', '2024-05-02', '07:58', NULL),
                               ('0008', '2024-05-02', '08:03', NULL),
                               ('0008', '2024-06-01', '08:00', NULL);
CREATE TABLE Kinds (d DATE, dt DATETIME, money DECIMAL(10,2), r DOUBLE, i INT, b BIGINT,
                    u BIGINT UNSIGNED, t VARCHAR(20), tm TIME, bl BLOB, y YEAR);
INSERT INTO Kinds VALUES ('2024-02-29', '2024-02-29 13:45:10', 1234.56, 0.1, -7,
                          9000000000, 18446744073709551615, 'text', '08:30:00', x'00ff', 2024),
                         (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
CREATE TABLE Scratch (n INT);
INSERT INTO Scratch VALUES (1);
CREATE USER 'kqwriter'@'localhost' IDENTIFIED BY 'se;cr"et''pw';
GRANT ALL ON kqtest.* TO 'kqwriter'@'localhost';
CREATE USER 'kqreader'@'localhost' IDENTIFIED BY 'reader-pw';
GRANT SELECT ON kqtest.* TO 'kqreader'@'localhost';
)sql";

// Holds the way to the shared server. Nothing is reset between tests: a row left behind in one is
// seen by the next.
class MariaDbProviderTest : public ::testing::Test {
 protected:
  // Runs before each test, but kSetup is executed only by the first call that reaches
  // SharedMariaDbServer; later calls get the same server. A machine without MariaDB skips the
  // test, whereas a server that is installed but does not start fails it. Either way the test body
  // does not run, so the bodies use server_ without a null check.
  void SetUp() override {
    if (auto reason = MariaDbServer::Unavailable()) GTEST_SKIP() << *reason;
    std::string why;
    server_ = kq::testing::SharedMariaDbServer(kSetup, why);
    ASSERT_NE(server_, nullptr) << "the private server did not start: " << why;
  }

  // Opens a new session on kqtest. The default account holds every right there, so when a
  // read-only connection refuses a write, the refusal comes from the session and not from missing
  // grants.
  Ref<Connection> Open(bool readOnly, const std::string& user = "kqwriter",
                       const std::string& password = kWriterPassword) {
    auto cn = Connection::Create();
    cn->Open(server_->ConnectionString("kqtest", user, password), readOnly);
    return cn;
  }

  // Counts through the command-line client as root, so the answer does not depend on the
  // connection under test. The client prints the number and a line end, and stoi stops at the line
  // end.
  int ScratchRows() { return std::stoi(server_->Admin("SELECT count(*) FROM kqtest.Scratch")); }

  // Not owned: the static pointer inside SharedMariaDbServer keeps the server until the program
  // ends.
  MariaDbServer* server_ = nullptr;
};

TEST_F(MariaDbProviderTest, OpensBySocketWithKeysInAnyCaseAndHidesThePassword) {
  // Two spellings of the same connection. The second has blanks around keys and values, other
  // letter case, a single-quoted socket, a closing semicolon, and a double-quoted password in
  // which "" stands for one quote. The password's own semicolon must not end the entry.
  const std::string forms[] = {
      server_->ConnectionString("kqtest", "kqwriter", kWriterPassword),
      " provider = MARIADB ; socket = '" + server_->socket() +
          "' ; DATABASE=kqtest; user id=kqwriter; PASSWORD=\"se;cr\"\"et'pw\";",
  };
  for (const std::string& text : forms) {
    SCOPED_TRACE(text);
    auto cn = Connection::Create();
    cn->Open(text, true);
    EXPECT_EQ(cn->Execute("SELECT count(*) AS n FROM Persinfo")->Fields("n").ToInt32(), 3);
    // The part before the first double quote is enough to search for, as it reads the same whether
    // or not the quote is doubled.
    EXPECT_EQ(cn->ConnectionString().find("se;cr"), std::string::npos) << cn->ConnectionString();
    EXPECT_EQ(cn->ConnectionString().find("assword"), std::string::npos);
    EXPECT_NE(cn->ConnectionString().find("kqwriter"), std::string::npos);
  }
}

TEST_F(MariaDbProviderTest, EverySessionReadsTheHostsDialect) {
  auto cn = Open(true);
  // Asks the server itself for its session variables, so the checks see what is in force and not
  // what the provider meant to set.
  auto rs = cn->Execute(
      "SELECT @@sql_mode AS m, @@character_set_connection AS cs, @@collation_connection AS co, "
      "@@tx_read_only AS ro");
  const std::string mode = rs->Fields("m").ToString();
  // MSSQL mode is what makes [OnDuty1] a quoted name. NO_BACKSLASH_ESCAPES makes a backslash an
  // ordinary character, on which the quoting test below depends.
  EXPECT_NE(mode.find("MSSQL"), std::string::npos) << mode;
  EXPECT_NE(mode.find("NO_BACKSLASH_ESCAPES"), std::string::npos) << mode;
  EXPECT_EQ(rs->Fields("cs").ToString(), "utf8mb4");
  EXPECT_EQ(rs->Fields("co").ToString(), "utf8mb4_general_ci");
  EXPECT_EQ(rs->Fields("ro").ToInt32(), 1);
  EXPECT_EQ(Open(false)->Execute("SELECT @@tx_read_only AS ro")->Fields("ro").ToInt32(),
            0);
}

TEST_F(MariaDbProviderTest, RunsTheQueriesAsThePlugInsWriteThem) {
  auto cn = Open(true);
  // The monthly query's shape: bracketed names, an alias after two blanks, the empty first
  // entry of the list, quoted date literals.
  auto rs = cn->Execute(
      "select WkDate,EmpID,[OnDuty1]  AS C,HoliOTName  from AttenResult where  EmpID in "
      "('','0001','0008')  AND (WkDate between '2024-05-01' and '2024-05-31') ORDER BY EmpID, "
      "WkDate");
  // Of the four rows in AttenResult, the one for 2024-06-01 falls outside the range. The rest come
  // as 0001 on 1 May, 0001 on 2 May, then 0008 on 2 May.
  ASSERT_EQ(rs->RecordCount(), 3);
  // The column is asked for as "wkdate" here and "WkDate" below: field names are found in any
  // letter case, as is the alias C further down.
  EXPECT_EQ(rs->Fields("wkdate").type(), VarType::Date);
  EXPECT_EQ(rs->Fields("WkDate").ToDate(), Date::FromYmd(2024, 5, 1));
  EXPECT_TRUE(rs->Fields("C").IsNull());
  EXPECT_EQ(rs->Fields("HoliOTName").ToString(), "劳动节");
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("c").ToString(), "07:58");
  // Letter case and trailing blanks are ignored, LIKE included.
  EXPECT_EQ(cn->Execute("SELECT Info FROM TableInfo WHERE TableName='persinfo ' AND "
                        "FieldName='EMPID'")
                ->Fields("Info")
                .ToString(),
            "工号");
  EXPECT_EQ(cn->Execute("SELECT EmpID FROM Persinfo WHERE Employee LIKE '%o''neil%'")
                ->Fields(0)
                .ToString(),
            "0008");
}

TEST_F(MariaDbProviderTest, MaterialisesTheResultWithItsExactCount) {
  auto cn = Open(true);
  auto rs = cn->Execute("SELECT EmpID FROM AttenResult ORDER BY EmpID, WkDate");
  EXPECT_EQ(rs->RecordCount(), 4);
  cn->Close();  // the rows are read already
  int seen = 0;
  for (; !rs->Eof(); rs->MoveNext()) ++seen;
  EXPECT_EQ(seen, 4);

  // An empty result is still a recordset: it stands at both ends at once and keeps its column
  // names.
  auto none = Open(true)->Execute("SELECT EmpID FROM Persinfo WHERE EmpID = 'none'");
  EXPECT_EQ(none->RecordCount(), 0);
  EXPECT_TRUE(none->Eof());
  EXPECT_TRUE(none->Bof());
  EXPECT_EQ(none->FieldName(0), "EmpID");
}

TEST_F(MariaDbProviderTest, ExecuteAtMostReadsTheFirstRowsOnly) {
  auto cn = Open(true);
  // EmpID and WkDate together are the primary key, so this order has no ties and two runs can be
  // compared row by row.
  const std::string sql = "SELECT EmpID, WkDate FROM AttenResult ORDER BY EmpID, WkDate";
  const Ref<Recordset> all = cn->Execute(sql);
  ASSERT_EQ(all->RecordCount(), 4);
  // Below, at and above the four rows there are: limits 1, 3, 4 and 5 must give 1, 3, 4 and 4
  // rows.
  for (int32_t most : {1, 3, 4, 5}) {
    SCOPED_TRACE(most);
    auto rs = cn->ExecuteAtMost(sql, most);
    ASSERT_EQ(rs->RecordCount(), std::min(most, 4));
    // The full set is reused in each round and so goes back to its first row, while the shorter
    // set decides where the loop ends.
    for (all->MoveFirst(); !rs->Eof(); rs->MoveNext(), all->MoveNext()) {
      EXPECT_TRUE(rs->Fields(0).Equals(all->Fields(0)));
      EXPECT_TRUE(rs->Fields(1).Equals(all->Fields(1)));
    }
  }
  EXPECT_EQ(cn->Execute(sql)->RecordCount(), 4);  // the session goes on after a set cut short
}

TEST_F(MariaDbProviderTest, ReadsEachTypeAsTheRuntimeDoesWithAndWithoutParameters) {
  auto cn = Open(true);
  // The same two rows, read once without and once with a bound value, must convert alike. "TEXT"
  // finds 'text' because the collation ignores case, and IS NULL keeps the empty row. Descending
  // order puts NULL last, so the filled row comes first in both sets.
  const Ref<Recordset> sets[] = {
      cn->Execute("SELECT * FROM Kinds ORDER BY d DESC"),
      cn->Execute("SELECT * FROM Kinds WHERE t = ? OR t IS NULL ORDER BY d DESC", {"TEXT"}),
  };
  for (const auto& rs : sets) {
    ASSERT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields("d").type(), VarType::Date);
    EXPECT_EQ(rs->Fields("d").ToDate(), Date::FromYmd(2024, 2, 29));
    EXPECT_EQ(rs->Fields("dt").type(), VarType::Date);
    // The time of day is the fraction of the serial: 13:45:10 is 49510 seconds, and 49510 / 86400
    // is about 0.57303. The tolerance of 1e-9 day is under a tenth of a millisecond.
    EXPECT_NEAR(rs->Fields("dt").ToDouble() - Date::FromYmd(2024, 2, 29).serial(),
                (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-9);
    EXPECT_EQ(rs->Fields("money").type(), VarType::Double);
    EXPECT_DOUBLE_EQ(rs->Fields("money").ToDouble(), 1234.56);
    EXPECT_EQ(rs->Fields("r").ToDouble(), 0.1);  // every digit arrives
    EXPECT_EQ(rs->Fields("i").type(), VarType::Long);
    EXPECT_EQ(rs->Fields("i").ToInt32(), -7);
    EXPECT_EQ(rs->Fields("b").type(), VarType::Double);  // beyond 32 bits
    EXPECT_EQ(rs->Fields("b").ToDouble(), 9000000000.0);
    // A double cannot hold this value exactly; it and the literal both round to 2 to the 64th, so
    // they compare equal.
    EXPECT_EQ(rs->Fields("u").ToDouble(), 18446744073709551615.0);
    EXPECT_EQ(rs->Fields("t").ToString(), "text");
    EXPECT_EQ(rs->Fields("tm").ToString(), "08:30:00");
    // The length is given because the first byte is zero: built from the bare literal, the
    // expected string would be empty.
    EXPECT_EQ(rs->Fields("bl").ToString(), std::string("\0\xff", 2));
    EXPECT_EQ(rs->Fields("y").ToInt32(), 2024);
    rs->MoveNext();
    for (int32_t c = 0; c < rs->FieldCount(); ++c)
      EXPECT_TRUE(rs->Fields(c).IsNull()) << rs->FieldName(c);
  }
}

TEST_F(MariaDbProviderTest, ParametersAndQuotedValuesStayValues) {
  auto cn = Open(true);
  // A value that would end the literal where a backslash escapes the quote.
  const std::string hostile = "x\\' OR 1=1 -- ";
  // kSetup stores this very text as the name of 0012; its doubled backslash is read as one by the
  // client, which runs in the default mode. Were the literal to end early, OR 1=1 would match all
  // three people, so a single row shows that the whole text was compared.
  auto quoted = cn->Execute("SELECT EmpID FROM Persinfo WHERE Employee = " + QuoteLiteral(hostile));
  ASSERT_EQ(quoted->RecordCount(), 1);
  EXPECT_EQ(quoted->Fields(0).ToString(), "0012");
  auto bound = cn->Execute("SELECT EmpID FROM Persinfo WHERE Employee = ?", {hostile});
  ASSERT_EQ(bound->RecordCount(), 1);
  EXPECT_EQ(bound->Fields(0).ToString(), "0012");
  EXPECT_EQ(cn->Execute("SELECT " + QuoteLiteral("a\\b'[c]") + " AS v")->Fields("v").ToString(),
            "a\\b'[c]");
  // Bound values follow the column's collation as literals do: the trailing blank and the lower
  // case still find ('Persinfo', 'Employee').
  auto lookup = cn->Execute("SELECT Info FROM TableInfo WHERE TableName = ? AND FieldName = ?",
                            {"Persinfo ", "employee"});
  ASSERT_EQ(lookup->RecordCount(), 1);
  EXPECT_EQ(lookup->Fields("Info").ToString(), "姓名");

  // Two markers and one value: the command is refused with an error number of its own, and the
  // message gives both counts.
  const auto mismatch = CaughtError([&] { cn->Execute("SELECT ? AS a, ? AS b", {"1"}); });
  EXPECT_EQ(mismatch.number(), AdoError::kParameterMismatch);
  EXPECT_NE(mismatch.description().find("2 parameter marker(s) but 1"), std::string::npos);
}

TEST_F(MariaDbProviderTest, RefusesBadCommandsWithTheServersNumberAndMessage) {
  auto cn = Open(false);  // even a connection that may write runs one statement only
  struct Case {
    std::string text;
    std::vector<std::string> parameters;
    std::string number;  // the server's, in the description
  };
  // 1064 is a syntax error, 1054 an unknown column and 1146 an unknown table. [Pers'info]]] is
  // well formed, since ]] inside brackets stands for one ], so it gets as far as the table lookup;
  // [Persinfo is never closed and does not parse.
  const Case cases[] = {
      {"DELETE FROM Scratch; SELECT 1", {}, "1064"},
      {"SELECT 1; DELETE FROM Scratch", {}, "1064"},
      {"SELECT ?; DELETE FROM Scratch", {"1"}, "1064"},
      {"SELECT [no such] FROM Persinfo", {}, "1054"},
      {"SELECT EmpID FROM [Pers'info]]]", {}, "1146"},
      {"SELECT EmpID FROM [Persinfo", {}, "1064"},
      {"SELECT * FROM Persinfo WHERE Employee = 'O'Neil'", {}, "1064"},
      {"SELECT * FROM NoSuchTable WHERE EmpID = ?", {"0001"}, "1146"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto e = CaughtError([&] { cn->Execute(c.text, c.parameters); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed);
    EXPECT_NE(e.description().find("(MariaDB error " + c.number + ")"), std::string::npos)
        << e.description();
  }
  // In the first case the DELETE comes before the semicolon and would be valid alone. The row is
  // still there, so the text was refused as a whole and not run up to the error.
  EXPECT_EQ(ScratchRows(), 1);
  // The same connection has been through every failure above and must still answer.
  EXPECT_EQ(cn->Execute("SELECT count(*) AS n FROM Scratch")->Fields("n").ToInt32(), 1);
}

TEST_F(MariaDbProviderTest, TheHostsConnectionWritesNothing) {
  auto cn = Open(true);  // as the host opens it, with an account that could write
  const std::string writes[] = {"DELETE FROM Scratch", "INSERT INTO Scratch VALUES (2)",
                                "UPDATE Scratch SET n = 3", "CREATE TABLE Other (a INT)",
                                "DROP TABLE Scratch"};
  for (const std::string& sql : writes) {
    SCOPED_TRACE(sql);
    const auto e = CaughtError([&] { cn->Execute(sql); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed);
    EXPECT_NE(e.description().find("READ ONLY"), std::string::npos) << e.description();
  }
  EXPECT_EQ(ScratchRows(), 1);
  // Admin returns what the client printed, and for no matching table that is nothing.
  EXPECT_EQ(server_->Admin("SHOW TABLES FROM kqtest LIKE 'Other'"), "");
}

// The server's sessions start their statements cheaply: a read snapshot opens no
// transaction there, so the queries inside it see what others write meanwhile.
TEST_F(MariaDbProviderTest, AReadSnapshotLeavesTheSessionAsItIs) {
  auto cn = Open(true);
  const std::string query = "SELECT count(*) AS n FROM Scratch WHERE n='1'";
  {
    const ReadSnapshot snapshot(*cn);
    EXPECT_EQ(cn->Execute(query)->Fields("n").ToInt32(), 1);
    // Written by another session while the snapshot is alive. Inside a repeatable-read transaction
    // the next count would still be 1; here it must be 2.
    server_->Admin("INSERT INTO kqtest.Scratch VALUES (1)");
    EXPECT_EQ(cn->Execute(query)->Fields("n").ToInt32(), 2);
  }
  // Puts the shared table back to one row for the other tests. Both rows hold 1 and there is no
  // key, so LIMIT 1 removes either of them.
  server_->Admin("DELETE FROM kqtest.Scratch LIMIT 1");
  EXPECT_EQ(ScratchRows(), 1);
  EXPECT_EQ(cn->Execute(query)->Fields("n").ToInt32(), 1);
}

TEST_F(MariaDbProviderTest, RefusesConnectionsItCannotMakeAndKeepsThePasswordOut) {
  struct Case {
    std::string text;
    int32_t number;
    std::string named;
  };
  const std::string socket = server_->socket();
  const std::string base = "Provider=MariaDB;Socket=" + socket + ";";
  // For a missing database the answer depends on the account: root is told that it does not exist
  // (1049), while kqwriter, with rights on kqtest only, is denied access (1044). The cases that
  // expect words in place of a server error number are faults in the connection string itself,
  // such as a port above 65535 or one with a letter in it.
  const Case cases[] = {
      {base + "Database=kqtest;User ID=kqwriter;Password=wrong-secret", AdoError::kOpenFailed,
       "(MariaDB error 1045)"},
      {base + "Database=nosuchdb;User ID=root", AdoError::kOpenFailed, "(MariaDB error 1049)"},
      {base + "Database=nosuchdb;User ID=kqwriter;Password=\"se;cr\"\"et'pw\"",
       AdoError::kOpenFailed, "(MariaDB error 1044)"},
      {base + "Database=kqtest;User ID=nobody;Password=wrong-secret", AdoError::kOpenFailed,
       "(MariaDB error 1045)"},
      {"Provider=MariaDB;Socket=" + socket + ".missing;Database=kqtest", AdoError::kOpenFailed,
       "(MariaDB error 2002)"},
      {"Provider=MariaDB;Database=kqtest;User ID=kqwriter", AdoError::kOpenFailed,
       "either a Server"},
      {base + "Server=localhost;Database=kqtest", AdoError::kOpenFailed, "either a Server"},
      {base + "Port=3306;Database=kqtest", AdoError::kOpenFailed, "Port goes with a Server"},
      {"Provider=MariaDB;Server=localhost;Port=99999;Database=kqtest", AdoError::kOpenFailed,
       "Port must be a whole number from 1 to 65535, not '99999'"},
      {"Provider=MariaDB;Server=localhost;Port=33o6;Database=kqtest", AdoError::kOpenFailed,
       "Port must be"},
      {base + "Database=kqtest;Connect Timeout=0", AdoError::kOpenFailed, "Connect Timeout"},
      {base + "User ID=kqwriter", AdoError::kOpenFailed, "names no Database"},
      {base + "Database=kqtest;Pasword=wrong-secret", AdoError::kOpenFailed,
       "the key 'Pasword', which the MariaDB provider does not know"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto cn = Connection::Create();
    const auto e = CaughtError([&] { cn->Open(c.text, true); });
    EXPECT_EQ(e.number(), c.number);
    EXPECT_NE(e.description().find(c.named), std::string::npos) << e.description();
    // Checked in every case, including the misspelt key: the message may name the key 'Pasword'
    // but must not repeat its value.
    EXPECT_EQ(e.description().find("wrong-secret"), std::string::npos) << e.description();
    EXPECT_EQ(e.description().find("se;cr"), std::string::npos) << e.description();
    // A failed Open leaves the object closed and with no connection string, as if it had not been
    // tried.
    EXPECT_FALSE(cn->IsOpen());
    EXPECT_EQ(cn->ConnectionString(), "");
  }
}

TEST_F(MariaDbProviderTest, ASelectOnlyAccountReadsAndCannotWrite) {
  // Opened for writing, so the refusal below (1142, command denied) can come only from the
  // account's SELECT grant and not from a read-only session.
  auto cn = Open(false, "kqreader", kReaderPassword);
  EXPECT_EQ(cn->Execute("SELECT count(*) AS n FROM Persinfo")->Fields("n").ToInt32(), 3);
  const auto e = CaughtError([&] { cn->Execute("DELETE FROM Scratch"); });
  EXPECT_EQ(e.number(), AdoError::kCommandFailed);
  EXPECT_NE(e.description().find("(MariaDB error 1142)"), std::string::npos) << e.description();
  EXPECT_EQ(ScratchRows(), 1);
}

// A server of its own, since this one is paused and then ended.
TEST_F(MariaDbProviderTest, AServerThatHangsOrStopsMidRunIsAClearFailure) {
  // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its own,
  // and the server must live to the end of the test.
  std::unique_ptr<MariaDbServer> started;
  ASSERT_NO_THROW(started = std::make_unique<MariaDbServer>());
  MariaDbServer& doomed = *started;
  doomed.Admin("CREATE DATABASE d; CREATE TABLE d.t (n INT); INSERT INTO d.t VALUES (1);");
  const std::string text = "Provider=MariaDB;Socket=" + doomed.socket() +
                           ";Database=d;User ID=root;Read Timeout=2";
  auto cn = Connection::Create();
  cn->Open(text, true);
  // Shows that the session works before the pause, so the failure that follows is due to the
  // pause.
  ASSERT_EQ(cn->Execute("SELECT n FROM t")->RecordCount(), 1);

  // Paused: the read time-out ends the wait.
  ASSERT_TRUE(doomed.Pause());
  const auto hung = CaughtError([&] { cn->Execute("SELECT n FROM t"); });
  // Comes straight after the wait, since the next connection needs a running server to open.
  doomed.Resume();
  EXPECT_EQ(hung.number(), AdoError::kCommandFailed);
  EXPECT_NE(hung.description().find("(MariaDB error 2013)"), std::string::npos)
      << hung.description();

  // Ended: the next command says the server is gone; the session is not silently replaced.
  auto second = Connection::Create();
  second->Open(text, true);
  // Returns after the process has ended, so the next command meets a closed connection and not a
  // server still shutting down.
  doomed.Stop();
  const auto gone = CaughtError([&] { second->Execute("SELECT n FROM t"); });
  EXPECT_EQ(gone.number(), AdoError::kCommandFailed);
  // Which number comes depends on where the client notices the loss: 2006 when sending the
  // command, 2013 when waiting for the answer.
  EXPECT_TRUE(gone.description().find("(MariaDB error 2006)") != std::string::npos ||
              gone.description().find("(MariaDB error 2013)") != std::string::npos)
      << gone.description();
  // A second try must fail too; success here would mean that a new session had been opened unseen.
  const auto again = CaughtError([&] { second->Execute("SELECT n FROM t"); });
  EXPECT_EQ(again.number(), AdoError::kCommandFailed);
  // A new connection fails in Open and not in a command: nobody listens on the socket any more,
  // which the client reports as 2002.
  auto late = Connection::Create();
  const auto refused = CaughtError([&] { late->Open(text, true); });
  EXPECT_EQ(refused.number(), AdoError::kOpenFailed);
  EXPECT_NE(refused.description().find("(MariaDB error 2002)"), std::string::npos)
      << refused.description();
}

}  // namespace
}  // namespace kq::ado
