// Running command texts: the dialect the reports send, the database's errors, the
// one-statement rule, parameters and read-only connections.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <vector>

#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

namespace fs = std::filesystem;

using testing::CaughtError;

// What SQLite itself reports for `sql` on the file at `path`, read-only.
std::string SqliteMessage(const fs::path& path, const std::string& sql) {
  // Runs the command through the plain SQLite interface, so that tests can compare the error text
  // of Connection with the library's own instead of copying messages.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // Collations belong to a connection, so this handle needs its own registration. Without it, a
  // command that uses the collation would fail with a message about the collation instead of its
  // real error.
  RegisterHostTextCollation(db);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  // Stepping goes on to the end because some errors appear only while rows are being read. A
  // failed prepare skips the loop and leaves its code in rc.
  if (rc == SQLITE_OK) do
      rc = sqlite3_step(s);
    while (rc == SQLITE_ROW);
  // The message is copied before finalize and close, since the text from sqlite3_errmsg belongs to
  // the connection.
  std::string message = rc == SQLITE_DONE ? "(accepted)" : sqlite3_errmsg(db);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return message;
}

// GoogleTest builds a new fixture for each test, so no test inherits an open connection. Each test
// opens cn_ itself because the choice between read-only and writable differs. cn_ is declared
// after sample_ and is therefore destroyed before it.
class CommandTest : public ::testing::Test {
 protected:
  void OpenSample(bool readOnly) { cn_->Open(sample_.connectionString(), readOnly); }
  // The table name is joined into the command text, so pass only fixed names. The connection must
  // be open.
  int32_t Count(const std::string& table) {
    return cn_->Execute("SELECT count(*) AS n FROM " + table)->Fields("n").ToInt32();
  }

  testing::SampleDatabase sample_;
  Ref<Connection> cn_ = Connection::Create();
};

// The monthly query as the engine joins it, with bracketed names, an alias, the "'" date
// delimiter and the blanks where the engine puts them.
TEST_F(CommandTest, RunsTheMonthlyQueryOfTheReports) {
  OpenSample(true);
  Ref<Recordset> rs = cn_->Execute(
      "select WkDate,EmpID,[X]  AS C,HoliOTName  from dimAttenResult where  EmpID in "
      "('','0012','0031')  AND (WkDate between '2024-05-01' and '2024-05-31') ORDER BY EmpID, "
      "WkDate");
  ASSERT_EQ(rs->RecordCount(), 4);
  const std::pair<const char*, Date> rows[] = {
      {"0012", Date::FromYmd(2024, 5, 1)},
      {"0012", Date::FromYmd(2024, 5, 31)},
      {"0031", Date::FromYmd(2024, 5, 1)},
      {"0031", Date::FromYmd(2024, 5, 2)},
  };
  for (const auto& [emp, day] : rows) {
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("EmpID").ToString(), emp);
    // The lower-case name must find the WkDate column, and the value must arrive as a Date, not as
    // the text it is compared with in the command.
    const Variant wkdate = rs->Fields("wkdate");
    ASSERT_EQ(wkdate.type(), VarType::Date);
    EXPECT_EQ(wkdate.ToDate(), day);
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->Eof());
}

TEST_F(CommandTest, ComparesStoredDatesWithQuotedLiterals) {
  OpenSample(true);
  // The counts fit together: one row lies before 1 May, five lie within May with both ends
  // included, and one lies after 31 May. So the first case gives 5 + 1 = 6.
  const std::pair<const char*, int32_t> cases[] = {
      {"WkDate >= '2024-05-01'", 6},  {"WkDate < '2024-05-01'", 1},
      {"WkDate = '2024-05-31'", 1},   {"WkDate between '2024-05-01' and '2024-05-31'", 5},
      {"[WkDate] > '2024-05-31'", 1},
  };
  for (const auto& [where, count] : cases)
    EXPECT_EQ(
        cn_->Execute(std::string("SELECT * FROM dimAttenResult WHERE ") + where)->RecordCount(),
        count)
        << where;

  Ref<Recordset> rs = cn_->Execute(
      " Select WorkDate,RestDate From Ex_Rest Where EmpID='0012' And WorkDate='2024-05-04'");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("RestDate").ToDate(), Date::FromYmd(2024, 5, 10));
}

TEST_F(CommandTest, RunsTheSummaryAndDictionaryQueriesOfTheReports) {
  OpenSample(true);
  Ref<Recordset> rs = cn_->Execute(
      "select [X]  AS C,[Y]  AS D  from AttenResult where EmpID in ('','0012','0031') And "
      "Yea='2024' And Mon='03' ");
  ASSERT_EQ(rs->RecordCount(), 2);
  // The aliases serve as field names, and the lower-case d finds D.
  EXPECT_EQ(rs->Fields("C").ToDouble(), 21.5);
  EXPECT_EQ(rs->Fields("d").ToInt32(), 3);

  // The tree build's table name carries a trailing blank and the stored one another case.
  const char* tableNames[] = {"Persinfo", "Persinfo ", "PERSINFO", "persinfo  "};
  // All four spellings must find the same single row, so the comparison ignores case and trailing
  // blanks. The field name empid tests case in the same way.
  for (const char* name : tableNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cn_->Execute(std::string("SELECT  FieldName From TableInfo  WHERE (TableName = '") +
                           name + "') AND (FieldName = 'empid')")
                  ->RecordCount(),
              1);
  }
}

// A command the database rejects fails with the database's own message.
TEST_F(CommandTest, RejectedCommandsCarryTheDatabasesMessage) {
  OpenSample(true);
  const char* commands[] = {
      "SELEC 1",
      "SELECT * FROM Missing",
      "SELECT Nope FROM Persinfo",
      "select WkDate,,HoliOTName  from dimAttenResult",  // an empty select list
      "SELECT * FROM dimAttenResult WHERE WkDate >= #2024-01-01#",
      "SELECT * FROM dimAttenResult WHERE (WkDate between 2024-05-01 and 2024-05-31) AND",
      "SELECT * FROM AttenResult WHERE and WageType = '1'",
      // Fails on the third row, after two rows were read: no set at all comes back.
      "SELECT CASE WHEN rowid < 3 THEN X ELSE abs(-9223372036854775807 - 1) END FROM "
      "dimAttenResult",
  };
  // The last command passes prepare and fails while running. Rows 1 and 2 give X, then row 3 asks
  // for abs of the smallest 64-bit integer, whose positive value does not fit.
  for (const char* sql : commands) {
    SCOPED_TRACE(sql);
    const RuntimeError e = CaughtError([&] { cn_->Execute(sql); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed);
    EXPECT_EQ(e.description(), SqliteMessage(sample_.path(), sql));
    // Guards the list itself: an entry that SQLite accepts would prove nothing about errors.
    EXPECT_NE(e.description(), "(accepted)");
  }
  // The "#" date delimiter of another database is not SQLite's.
  const RuntimeError hash = CaughtError(
      [&] { cn_->Execute("SELECT * FROM dimAttenResult WHERE WkDate >= #2024-01-01#"); });
  EXPECT_EQ(hash.description(), "near \"#2024\": syntax error") << hash.description();
  EXPECT_EQ(cn_->Execute("SELECT 1")->RecordCount(), 1);  // the connection is still usable
}

TEST_F(CommandTest, AcceptsOneStatementWithBlanksAndOneSemicolonAfterIt) {
  OpenSample(true);
  const char* commands[] = {
      "SELECT EmpID FROM Persinfo",
      "SELECT EmpID FROM Persinfo;",
      "SELECT EmpID FROM Persinfo ;  \n",
      "  \tSELECT EmpID FROM Persinfo\r\n;\r\n",
      "SELECT EmpID FROM Persinfo -- all of them",
      "SELECT EmpID /* ; */ FROM Persinfo WHERE Name <> ';' ;",
  };
  // Each form must return the same three rows. In the last one the semicolons inside the comment
  // and the literal do not end the statement; only the final one does.
  for (const char* sql : commands) EXPECT_EQ(cn_->Execute(sql)->RecordCount(), 3) << sql;
}

TEST_F(CommandTest, RefusesASecondStatementBeforeRunningAnything) {
  OpenSample(false);  // writable, so that a second statement would do harm if it ran
  // The entries are std::string because one holds a NUL. Its length is given as 30, from 9
  // characters, the NUL and 20 more; without it the text would stop at the NUL and hide the
  // DELETE.
  const std::string commands[] = {
      "SELECT 1; DROP TABLE Persinfo",
      "SELECT 1;DROP TABLE Persinfo;",
      "DELETE FROM Persinfo; DROP TABLE Persinfo",
      "INSERT INTO Persinfo (EmpID) VALUES ('9999'); DROP TABLE Persinfo",
      "SELECT EmpID FROM Persinfo WHERE Name = 'x'; DELETE FROM Persinfo WHERE '1'='1'",
      "SELECT 1;;",
      "SELECT 1; ;",
      "SELECT 1; -- a note",
      "; DELETE FROM Persinfo",
      " -- a note\n ; DELETE FROM Persinfo",
      "/* ; */ ;DELETE FROM Persinfo",
      std::string("SELECT 1;\0DELETE FROM Persinfo", 30),
      "",
      "   ",
      "-- nothing but a note",
  };
  for (const std::string& sql : commands) {
    SCOPED_TRACE(sql);
    const RuntimeError e = CaughtError([&] { cn_->Execute(sql); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed);
    EXPECT_FALSE(e.description().empty());
    // Counting after every command shows that not even the first statement ran: the INSERT would
    // make it 4 and a DELETE could make it 0. ASSERT stops the loop, since later counts would mean
    // nothing once the table has changed.
    ASSERT_EQ(Count("Persinfo"), 3);
  }
  const RuntimeError e = CaughtError([&] { cn_->Execute("SELECT 1; DROP TABLE Persinfo"); });
  // The message must quote the text that was refused, so that a reader can find it in the command.
  EXPECT_NE(e.description().find("DROP TABLE Persinfo"), std::string::npos) << e.description();
}

TEST_F(CommandTest, BindsParametersAsTextInOrder) {
  OpenSample(true);
  const std::string lookup =
      "SELECT FieldName, FieldType, FieldLength FROM TableInfo WHERE TableName = ? AND Info = ?";
  // The apostrophe in the caption would end a quoted literal early if the value were pasted into
  // the command; as a bound value it needs no doubling.
  Ref<Recordset> rs = cn_->Execute(lookup, {"AttenResult", "Caption's X"});
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("FieldName").ToString(), "X");
  EXPECT_EQ(rs->Fields("FieldLength").ToInt32(), 8);

  // The collation applies to bound values as to literals.
  rs = cn_->Execute(lookup, {"PERSINFO ", "工号"});
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("FieldName").ToString(), "EmpID");

  EXPECT_EQ(cn_->Execute(lookup, {"工号", "Persinfo"})->RecordCount(), 0);  // order matters
  // A value is a value, never command text.
  EXPECT_EQ(cn_->Execute(lookup, {"AttenResult", "x' OR '1'='1"})->RecordCount(), 0);
  EXPECT_EQ(cn_->Execute(lookup, {"x' OR '1'='1", "x' OR '1'='1"})->RecordCount(), 0);
  EXPECT_EQ(cn_->Execute("SELECT EmpID FROM Persinfo WHERE Name = ?", {"O'Brien"})->RecordCount(),
            1);
  // The question mark inside the value is not counted as another marker, and the whole text comes
  // back unchanged.
  EXPECT_EQ(cn_->Execute("SELECT ? AS v", {"a ? b; DROP TABLE Persinfo"})->Fields("v").ToString(),
            "a ? b; DROP TABLE Persinfo");
  EXPECT_EQ(Count("Persinfo"), 3);
}

TEST_F(CommandTest, RefusesParameterCountsThatDoNotMatchTheMarkers) {
  OpenSample(true);
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"SELECT * FROM Persinfo WHERE EmpID = ?", {}},
      {"SELECT * FROM Persinfo WHERE EmpID = ?", {"0012", "0031"}},
      {"SELECT * FROM Persinfo WHERE EmpID = ? OR EmpID = ?", {"0012"}},
      {"SELECT * FROM Persinfo", {"0012"}},
  };
  for (const auto& [sql, values] : cases) {
    SCOPED_TRACE(sql);
    // Too few and too many values are both errors, including a value for a command without
    // markers. An unfilled marker would otherwise count as NULL in SQLite and simply match no row.
    const RuntimeError e = CaughtError([&] { cn_->Execute(sql, values); });
    EXPECT_EQ(e.number(), AdoError::kParameterMismatch);
    // Searching for the number and the singular word fits both forms, such as "1 value" and "2
    // values".
    EXPECT_NE(e.description().find(std::to_string(values.size()) + " value"), std::string::npos)
        << e.description();
  }
  // The overload without values is the same as an empty list.
  EXPECT_EQ(CaughtError([&] { cn_->Execute("SELECT ?"); }).number(), AdoError::kParameterMismatch);
}

// At most so many rows are read; the statement, stopped before its end, serves again whole,
// and the rows counted are the first ones in the command's order.
TEST_F(CommandTest, ExecuteAtMostReadsTheFirstRowsOnly) {
  OpenSample(true);
  // The command yields 5, 4, 3, 2, 1, so the order of the rows shows which ones were kept. With a
  // limit of 2 they must be 5 and 4.
  const std::string sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5)"
      " SELECT i FROM n ORDER BY i DESC";
  // Each pair is the limit and the expected count. Limits of 5 and 6 test the exact size and one
  // beyond it, and 2147483647 is the largest int32, where adding one would overflow.
  const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {2, 2}, {5, 5}, {6, 5}, {2147483647, 5}};
  for (const auto& [most, count] : cases) {
    SCOPED_TRACE(most);
    Ref<Recordset> rs = cn_->ExecuteAtMost(sql, most);
    ASSERT_EQ(rs->RecordCount(), count);
    for (int32_t i = 5; !rs->Eof(); --i, rs->MoveNext()) EXPECT_EQ(rs->Fields(0).ToInt32(), i);
    // Running the same text without a limit must give all five rows, so neither the limit nor the
    // early stop may carry over.
    EXPECT_EQ(cn_->Execute(sql)->RecordCount(), 5);
  }
  EXPECT_EQ(cn_->ExecuteAtMost("SELECT EmpID FROM Persinfo WHERE 0", 3)->RecordCount(), 0);

  // Zero and negative limits are invalid calls; they mean neither "no rows" nor "no limit".
  EXPECT_EQ(CaughtError([&] { cn_->ExecuteAtMost(sql, 0); }).number(), ErrorNumber::kInvalidCall);
  EXPECT_EQ(CaughtError([&] { cn_->ExecuteAtMost(sql, -1); }).number(), ErrorNumber::kInvalidCall);
  EXPECT_EQ(CaughtError([&] { cn_->ExecuteAtMost("SELECT nope FROM Persinfo", 1); }).number(),
            AdoError::kCommandFailed);
  // Nothing may follow this except calls meant to fail, because the connection stays closed for
  // the rest of the test.
  cn_->Close();
  EXPECT_EQ(CaughtError([&] { cn_->ExecuteAtMost(sql, 1); }).number(), AdoError::kObjectClosed);
}

TEST_F(CommandTest, AReadOnlyConnectionRefusesEveryWrite) {
  OpenSample(true);
  // The bytes of the whole file are kept for comparison at the end, which also catches changes
  // that the row counts would miss.
  const std::string before = testing::ReadFile(sample_.path());
  const char* writes[] = {
      "INSERT INTO Persinfo (EmpID, Name) VALUES ('0099', 'new')",
      "UPDATE Persinfo SET Name = 'x'",
      "DELETE FROM Persinfo",
      "DROP TABLE Persinfo",
      "CREATE TABLE Extra (a)",
  };
  for (const char* sql : writes) {
    SCOPED_TRACE(sql);
    const RuntimeError e = CaughtError([&] { cn_->Execute(sql); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed);
    // The exact message shows that the command was refused for writing and not for some other
    // mistake in its text.
    EXPECT_EQ(e.description(), "attempt to write a readonly database");
  }
  EXPECT_EQ(Count("Persinfo"), 3);
  EXPECT_EQ(cn_->Execute("SELECT * FROM Persinfo WHERE Name = 'x'")->RecordCount(), 0);
  // Closing comes before the final read, so the comparison also covers anything written to the
  // file on close.
  cn_->Close();
  EXPECT_EQ(testing::ReadFile(sample_.path()), before);
}

TEST_F(CommandTest, AWritableConnectionWritesAndOthersSeeIt) {
  OpenSample(false);
  Ref<Recordset> rs =
      cn_->Execute("INSERT INTO Persinfo (EmpID, Name) VALUES (?, ?)", {"0099", "new"});
  EXPECT_EQ(rs->FieldCount(), 0);  // a command without rows gives an empty set
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_TRUE(rs->Eof());

  // A separate connection sees only committed data, so finding the row shows that the insert was
  // committed without an explicit transaction.
  auto reader = Connection::Create();
  reader->Open(sample_.connectionString(), true);
  rs = reader->Execute("SELECT Name FROM Persinfo WHERE EmpID = '0099'");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("Name").ToString(), "new");

  // A key that differs only in case and trailing blanks is the same key.
  const RuntimeError e =
      CaughtError([&] { cn_->Execute("INSERT INTO Persinfo (EmpID) VALUES ('0099 ')"); });
  EXPECT_EQ(e.number(), AdoError::kCommandFailed);
  // The text '0099 ' differs from the stored '0099' by one trailing blank, yet the unique key
  // treats them as equal and refuses the row.
  EXPECT_EQ(e.description(), "UNIQUE constraint failed: Persinfo.EmpID");
}

// A command can name other database files (ATTACH); like Open, it never creates one.
TEST_F(CommandTest, AttachingAMissingFileFailsAndCreatesNothing) {
  // Both modes are tried because SQLite opens an attached file with the flags of the main
  // connection. A writable connection opened with the create flag would leave a new, empty
  // attached.db behind.
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    Ref<Connection> cn = Connection::Create();
    cn->Open(sample_.connectionString(), readOnly);
    const fs::path missing = sample_.path().parent_path() / "attached.db";
    const RuntimeError e = CaughtError(
        [&] { cn->Execute("ATTACH DATABASE '" + missing.string() + "' AS other"); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed);
    EXPECT_NE(e.description().find("unable to open database"), std::string::npos)
        << e.description();
    // The error alone is not enough; the file must also be absent afterwards.
    EXPECT_FALSE(fs::exists(missing));
  }
}

}  // namespace
}  // namespace kq::ado
