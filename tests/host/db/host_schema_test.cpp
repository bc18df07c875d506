/*
 * Runs queries against a generated database to pin down what the schema promises its readers. Name
 * and key columns compare through the HOSTTEXT collation, which connections opened by the host
 * code know and plain SQLite does not. The tests therefore look from both sides: through the
 * host's connection for matching, ordering and index use, and through raw SQLite and its shell for
 * what still works without the collation. The fixture generates a new database for each test, so a
 * test may write to its own.
 */
#include "host/db/host_schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "host/db/demo_generator.h"
#include "tests/host/db/host_db_fixture.h"

namespace kq::host {
namespace {

using testing::OpenDatabase;
using testing::Query;
using testing::Rows;

class HostSchemaTest : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    path_ = PathOf("host.db");
    // Seed 7, 20 people, January 2024. The counts of 20 people and 620 daily results further down
    // follow from this line.
    GenerateDemoDatabase(path_, DemoOptions{7, 20, 2024, 1});
  }
  std::string path_;
};

// Queries arrive with blanks behind a name or in another letter case and still have to find their
// rows. The date check at the end marks the limit: a date with a blank behind it matches nothing.
TEST_F(HostSchemaTest, NamesAndKeysCompareIgnoringCaseAndTrailingBlanks) {
  auto c = OpenDatabase(path_);
  // The tree build asks with a blank after the table name.
  EXPECT_EQ(Query(*c, "SELECT Info FROM TableInfo WHERE TableName='Persinfo ' AND FieldName='Factory'"),
            (Rows{{"厂别"}}));
  EXPECT_EQ(Query(*c, "SELECT count(*) FROM TableInfo WHERE TableName='ATTENRESULT' AND "
                      "FieldName='wkdate'"),
            (Rows{{"1"}}));
  EXPECT_EQ(Query(*c, "SELECT ChiID FROM Dict_Pub WHERE SubItem='厂别  '"), (Rows{{"1"}}));
  EXPECT_EQ(Query(*c, "SELECT EmpID FROM PersInfo WHERE EmpID='0001   '"), (Rows{{"0001"}}));
  EXPECT_EQ(Query(*c, "SELECT count(*) FROM Persinfo WHERE Employee='anna o''neil'"),
            (Rows{{"1"}}));
  // Numbers and dates keep exact comparison.
  EXPECT_EQ(Query(*c, "SELECT count(*) FROM AttenResult WHERE WkDate='2024-01-01 '"),
            (Rows{{"0"}}));
}

TEST_F(HostSchemaTest, EveryNameAndKeyColumnOfDictionaryAndPersonTablesDeclaresTheCollation) {
  for (const char* table : {"TableInfo", "Dict_Pub", "Persinfo", "DimissionInfo"}) {
    for (const auto& column : HostTable(table).columns) {
      // A text column counts as a name or key if it may not be Null or is one of the names listed
      // here. Other columns are not checked, so a new nullable name column has to be added to this
      // list to be covered.
      bool textKeyOrName = column.sqlType == "TEXT" &&
                           (column.notNull || column.name == "Employee" || column.name == "Info" ||
                            column.name == "Factory" || column.name == "Dept" ||
                            column.name == "Team" || column.name == "WageType");
      if (textKeyOrName) {
        EXPECT_TRUE(column.hostText) << table << "." << column.name;
      }
    }
  }
  // Checks the generated SQL as well, since the flag in the table description has an effect only
  // if it reaches the column's declaration.
  EXPECT_NE(HostSchemaSql().find("EmpID TEXT COLLATE HOSTTEXT NOT NULL"), std::string::npos);
}

// The plug-ins' own query texts, as they send them, find what they read: a column renamed or
// dropped from the schema fails here before any dialog or engine runs.
TEST_F(HostSchemaTest, ThePlugInsQueryTextsRunOnTheSchema) {
  auto c = OpenDatabase(path_);
  // The texts keep their odd spacing, letter case and brackets on purpose: tidying them would test
  // a query that is not the one sent.
  struct Case {
    const char* what;
    std::string sql;
    std::vector<std::string> parameters;
    Rows expected;  // empty: at least one row, first row not checked
  } cases[] = {
      {"wage types of the person table",
       "SELECT C.SubItem FROM (TableInfo AS B INNER JOIN Dict_Pub AS A ON B.Info = A.SubItem) INNER "
       "JOIN Dict_Pub AS C ON A.ChiID = C.ParID Where B.TableName = 'DimissionInfo' And B.FieldName = "
       "'WageType' ORDER BY C.SubItem",
       {},
       {{"月薪"}, {"计件"}, {"计时"}}},
      {"tree root caption", "SELECT Info FROM TableInfo WHERE TableName='DimissionInfo ' AND FieldName='Factory'",
       {}, {{"厂别"}}},
      {"tree root id", "SELECT ChiID FROM Dict_Pub WHERE SubItem='厂别' ", {}, {{"1"}}},
      {"tree children", "SELECT ChiID, SubItem FROM dict_pub WHERE ParID=1", {}, {}},
      {"team click with a wage type",
       "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory=Factory  and WageType='月薪'  order by "
       "Dept,Team,EmpID",
       {}, {}},
      {"search", "SELECT EmpID, Employee FROM Persinfo WHERE 1=1 AND EmpID LIKE '%0008%' AND Employee LIKE "
       "'%O''Neil%'", {}, {{"0008", "Anna O'Neil"}}},
      {"field lookup",
       "SELECT FieldName, FieldType, FieldLength FROM TableInfo WHERE TableName = ? AND Info = ?",
       {"attenresult", "上班1"}, {{"OnDuty1", "varchar", "5"}}},
      {"field test",
       "SELECT  FieldName From TableInfo  WHERE (TableName = 'WageDetail') AND (FieldName = 'WageType')",
       {}, {{"WageType"}}},
      {"monthly query",
       "select WkDate,EmpID,[OnDuty1]  AS B,HoliOTName  from AttenResult where  EmpID in ('','0001') "
       " AND (WkDate between '2024-01-01' and '2024-01-01') ORDER BY EmpID, WkDate",
       {}, {{"2024-01-01", "0001", "<null>", "元旦"}}},
      {"make-up day",
       " Select WorkDate,RestDate From Ex_Rest Where EmpID='" +
           Query(*c, "SELECT EmpID FROM Ex_Rest ORDER BY ID")[0][0] + "' And WorkDate='" +
           Query(*c, "SELECT WorkDate FROM Ex_Rest ORDER BY ID")[0][0] + "'",
       {}, {}},
      {"summary query",
       "select [NetPay]  AS C,[WageType]  AS D  from WageDetail where EmpID in ('','0001') And "
       "Yea='2024' And Mon='01' ",
       {}, {}},
      {"attendance summary query",
       "select [ShouldDays]  AS C  from AttenSum where  Factory=Factory  And Yea='2024' And Mon='01' ",
       {}, {}},
  };
  for (const auto& k : cases) {
    Rows rows;
    // Catches the error for each query, so one that no longer runs is reported by its name and the
    // ones after it are still tried.
    try {
      rows = Query(*c, k.sql, k.parameters);
    } catch (const std::exception& e) {
      ADD_FAILURE() << k.what << ": " << e.what();
      continue;
    }
    // Where the rows depend on the generated data, finding at least one is enough. A query that
    // runs but matches nothing is a failure too.
    if (k.expected.empty()) EXPECT_FALSE(rows.empty()) << k.what;
    else EXPECT_EQ(rows, k.expected) << k.what;
  }
}

// Another SQLite program reads the file; comparing a HOSTTEXT column needs the collation.
TEST_F(HostSchemaTest, ReadableBySqliteToolsThatLackTheCollation) {
  // Opened through SQLite itself, so the host's collation is not registered on this connection.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  sqlite3_stmt* stmt = nullptr;
  // Counting rows compares no text, so it works without the collation.
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM Persinfo", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 20);
  sqlite3_finalize(stmt);
  // The failure comes while the statement is prepared, before a row is read. SQLite sets the
  // statement to null in that case, so there is nothing to finalize.
  EXPECT_NE(sqlite3_prepare_v2(raw, "SELECT 1 FROM Persinfo WHERE EmpID='0001'", -1, &stmt, nullptr),
            SQLITE_OK);
  EXPECT_STREQ(sqlite3_errmsg(raw), "no such collation sequence: HOSTTEXT");
}

TEST_F(HostSchemaTest, TheSqliteShellReadsTheDatabase) {
  // The 2>&1 sends the shell's error text into the same pipe, so a failure shows its reason in the
  // assertion on the exit status.
  std::string command = "/usr/bin/sqlite3 -readonly '" + path_ +
                        "' \"SELECT count(*) FROM AttenResult; SELECT Info FROM TableInfo "
                        "WHERE rowid = (SELECT min(rowid) FROM TableInfo);\" 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << out;
  EXPECT_EQ(out, "620\n工号\n");  // 20 people x 31 days
}

// The reports pick employees by an IN list and order them by EmpID, both in HOSTTEXT: the
// report key answers both, and gives the rows a scan and sort would give, in that order.
TEST_F(HostSchemaTest, ReportQueriesWalkTheHostTextKey) {
  {
    // The inner block ends the writer's life before the reading connection is opened. The new
    // numbers mix letter case and a trailing blank, and the later day is inserted first, so the
    // right order cannot come from the order of insertion.
    auto writer = ado::Connection::Create();
    writer->Open("Provider=SQLite;Data Source=" + path_, /*readOnly=*/false);
    for (const char* id : {"ab2", "AB1 ", "aB3", "0001x"})
      for (const char* day : {"2024-01-02", "2024-01-01"})
        writer->Execute("INSERT INTO AttenResult (EmpID, WkDate, OnDuty1) VALUES (?, ?, ?)",
                        {id, day, std::string(id) + day});
  }
  auto c = OpenDatabase(path_);
  // Spelled differently from the stored numbers: 'AB2' has to find ab2, and 'Ab3  ' has to find
  // aB3. The stored 0001x is in no entry and must stay out.
  const std::string ids = "('AB2','ab1','0002','Ab3  ','0001')";
  struct Case {
    std::string sql;     // with {T} for the table and its index hint
    std::string index;   // the index the plan names
  } cases[] = {
      {"select WkDate,EmpID,OnDuty1,HoliOTName  from {T} where  EmpID in " + ids +
           "  AND (WkDate between '2024-01-01' and '2024-01-02') ORDER BY EmpID, WkDate",
       "AttenResult_Report"},
      {"select [ShouldDays]  AS C  from {T} where EmpID in " + ids + " And Yea='2024' And Mon='01' ",
       "AttenSum_Report"},
      {"select [NetPay]  AS C,[WageType]  AS D  from {T} where EmpID in " + ids +
           " And Yea='2024' And Mon='01' ",
       "WageDetail_Report"},
  };
  // Puts a table name in place of the three characters {T}. The same query can then run with the
  // planner's own choice or with NOT INDEXED behind the table name.
  auto with = [](std::string sql, const std::string& table) {
    sql.replace(sql.find("{T}"), 3, table);
    return sql;
  };
  for (const auto& k : cases) {
    // The table's name is the part before the underscore: AttenResult_Report gives AttenResult.
    const std::string table = k.index.substr(0, k.index.find('_'));
    std::string plan;
    // The fourth column of SQLite's query plan holds the readable description of a step.
    for (const auto& step : Query(*c, "EXPLAIN QUERY PLAN " + with(k.sql, table))) plan += step[3] + "\n";
    // The text up to EmpID=? shows that the index is searched by employee. An index that is merely
    // scanned has no such condition in the plan.
    EXPECT_NE(plan.find("USING INDEX " + k.index + " (EmpID=?"), std::string::npos) << plan;
    // SQLite names a temporary B-tree when it has to sort, so its absence shows that the index
    // already delivers the rows in order.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    const Rows indexed = Query(*c, with(k.sql, table));
    EXPECT_FALSE(indexed.empty()) << k.sql;
    // NOT INDEXED forbids the index, which gives a second way to the same rows to compare with.
    EXPECT_EQ(indexed, Query(*c, with(k.sql, table + " NOT INDEXED"))) << k.sql;
  }
  const Rows ordered = Query(*c, with(cases[0].sql, "AttenResult"));
  ASSERT_EQ(ordered.size(), 10u);  // two days each of 0001, 0002, AB1, ab2 and aB3
  EXPECT_EQ(ordered[0][1], "0001");
  EXPECT_EQ(ordered[3][1], "0002");
  // Rows 0 to 3 belong to 0001 and 0002, so AB1 starts at 4 with its earlier day. The stored
  // spelling comes back, trailing blank included: the collation changes comparisons, not the data.
  EXPECT_EQ(ordered[4], (Rows::value_type{"2024-01-01", "AB1 ", "AB1 2024-01-01", "<null>"}));
  EXPECT_EQ(ordered[5][0], "2024-01-02");
  EXPECT_EQ(ordered[6][1], "ab2");
  EXPECT_EQ(ordered[9], (Rows::value_type{"2024-01-02", "aB3", "aB32024-01-02", "<null>"}));
}

// Counting the rows of a report table needs no collation, though one of its keys is in
// HOSTTEXT.
TEST_F(HostSchemaTest, ToolsWithoutTheCollationCountEveryTable) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  // Goes through the schema's own table list, so a new table is covered at once. A count may walk
  // an index to find the rows, but it compares no keys, so an index in HOSTTEXT does not get in
  // the way.
  for (const auto& t : HostTables()) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT count(*) FROM " + t.name;
    ASSERT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(raw);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sql;
    sqlite3_finalize(stmt);
  }
}

}  // namespace
}  // namespace kq::host
