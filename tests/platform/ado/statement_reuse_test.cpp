// Queries sent again, or again with other compared values, run on a statement prepared
// before; what they return and how they fail stays that of their own text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/ado/host_text_collation.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

using testing::CaughtError;
using Rows = std::vector<std::string>;  // one line per row, values joined by "|"

Rows RowsOf(Connection& cn, const std::string& sql) {
  Ref<Recordset> r = cn.Execute(sql);
  Rows rows;
  for (; !r->Eof(); r->MoveNext()) {
    std::string line;
    for (int32_t c = 0; c < r->FieldCount(); ++c)
      line += (c ? "|" : "") + (r->Fields(c).IsNull() ? "<null>" : r->Fields(c).ToString());
    rows.push_back(line);
  }
  return rows;
}

class StatementReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RunSqlDirectly(path(),
                            "CREATE TABLE People (Name TEXT COLLATE HOSTTEXT, Born DATE, "
                            "Shift INTEGER, Note TEXT);"
                            "INSERT INTO People VALUES ('anna', '2024-05-04', 5, 'a'), "
                            "('Bob', '2024-05-05', 7, 'b'), ('O''Neil', '2024-05-04', 5, NULL);");
    cn_ = Connection::Create();
    cn_->Open("Provider=SQLite;Data Source=" + path().string(), false);
  }
  std::filesystem::path path() const { return folder_.path() / "host.db"; }

  testing::TempFolder folder_;
  Ref<Connection> cn_;
};

// Each text runs once more after the others, so that every one also runs on a statement
// prepared for another text of its shape.
TEST_F(StatementReuseTest, TextsThatDifferInComparedValuesReturnTheirOwnRows) {
  const struct {
    std::string sql;
    Rows rows;
  } cases[] = {
      {"SELECT Name FROM People WHERE Name='ANNA  '", {"anna"}},  // the column's collation
      {"SELECT Name FROM People WHERE Name='bob'", {"Bob"}},
      {"SELECT Name FROM People WHERE Name='o''neil'", {"O'Neil"}},
      {"SELECT Name FROM People WHERE Name='nobody'", {}},
      // The column's affinity: a number in text finds the number, a date its text.
      {"SELECT Name FROM People WHERE Shift='7'", {"Bob"}},
      {"SELECT Name FROM People WHERE Born='2024-05-04' ORDER BY Name", {"anna", "O'Neil"}},
      {"SELECT Name FROM People WHERE Born='2024-05-04 ' ORDER BY Name", {}},
      {"SELECT Name FROM People WHERE Note='A'", {}},  // no collation of its own: exact
      {"SELECT 'x'='x' AS same, Name FROM People WHERE Note='a'", {"1|anna"}},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& k : cases) EXPECT_EQ(RowsOf(*cn_, k.sql), k.rows) << k.sql;
}

TEST_F(StatementReuseTest, ColumnsKeepTheNamesOfTheirText) {
  for (const char* value : {"a", "b"}) {
    Ref<Recordset> r = cn_->Execute(std::string("SELECT 'x'='y', Name FROM People WHERE Note='") +
                                    value + "'");
    EXPECT_EQ(r->FieldName(0), "'x'='y'");
    EXPECT_EQ(r->Fields(0).ToInt32(), 0);
  }
}

TEST_F(StatementReuseTest, FollowsTheSchemaAsItChanges) {
  const std::string query = "SELECT * FROM People WHERE Name='anna'";
  EXPECT_EQ(RowsOf(*cn_, query), (Rows{"anna|2024-05-04|5|a"}));
  cn_->Execute("ALTER TABLE People ADD COLUMN Team TEXT DEFAULT 'A1'");
  Ref<Recordset> r = cn_->Execute(query);
  ASSERT_EQ(r->FieldCount(), 5);
  EXPECT_EQ(r->FieldName(4), "Team");
  EXPECT_EQ(r->Fields("Team").ToString(), "A1");

  cn_->Execute("DROP TABLE People");
  const RuntimeError gone = CaughtError([&] { cn_->Execute(query); });
  EXPECT_EQ(gone.number(), AdoError::kCommandFailed);
  EXPECT_EQ(gone.description(), "no such table: People");
  cn_->Execute("CREATE TABLE People (Name TEXT, Age INTEGER)");
  cn_->Execute("INSERT INTO People VALUES ('anna', 30)");
  EXPECT_EQ(RowsOf(*cn_, query), (Rows{"anna|30"}));
}

TEST_F(StatementReuseTest, AQueryThatFailedRunsAgain) {
  cn_->Execute("INSERT INTO People (Name, Shift) VALUES ('Max', -9223372036854775807 - 1)");
  const std::string bad = "SELECT abs(Shift) FROM People WHERE Name='max'";
  const std::string good = "SELECT abs(Shift) FROM People WHERE Name='bob'";
  for (int round = 0; round < 2; ++round) {
    const RuntimeError e = CaughtError([&] { cn_->Execute(bad); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed);
    EXPECT_EQ(e.description(), "integer overflow");
    EXPECT_EQ(RowsOf(*cn_, good), (Rows{"7"}));
  }
}

// The message of a faulty text is SQLite's for that text, not for the text with markers.
TEST_F(StatementReuseTest, AFaultyTextFailsWithItsOwnMessage) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &raw), SQLITE_OK);
  RegisterHostTextCollation(raw);
  for (const char* sql : {"SELECT Name FROM People WHERE Name='anna' AND", 
                          "SELECT Name FROM People WHERE Name='anna' Name='bob'",
                          "SELECT Nme FROM People WHERE Name='anna'"}) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_NE(sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr), SQLITE_OK);
    const std::string expected = sqlite3_errmsg(raw);
    const RuntimeError e = CaughtError([&] { cn_->Execute(sql); });
    EXPECT_EQ(e.number(), AdoError::kCommandFailed) << sql;
    EXPECT_EQ(e.description(), expected) << sql;
  }
  sqlite3_close(raw);
}

// A text too long to be kept runs as it stands, every time.
TEST_F(StatementReuseTest, ALongTextRunsUnkept) {
  std::string names = "'anna'";
  while (names.size() < 5000) names += ", 'nobody" + std::to_string(names.size()) + "'";
  for (const char* note : {"a", "b", "a"}) {
    const std::string sql = "SELECT Name FROM People WHERE Name IN (" + names + ") AND Note='" +
                            note + "'";
    EXPECT_EQ(RowsOf(*cn_, sql), note == std::string("a") ? Rows{"anna"} : Rows{});
  }
  const RuntimeError e =
      CaughtError([&] { cn_->Execute("SELECT Nme FROM People WHERE Name IN (" + names + ")"); });
  EXPECT_EQ(e.description(), "no such column: Nme");
}

// More shapes than are kept: those pushed out are prepared again when they come back.
TEST_F(StatementReuseTest, ManyShapesInTurn) {
  for (int round = 0; round < 3; ++round)
    for (int shape = 0; shape < 40; ++shape) {
      const std::string sql = "SELECT Name, " + std::to_string(shape) +
                              " FROM People WHERE Name='bob'";
      EXPECT_EQ(RowsOf(*cn_, sql), (Rows{"Bob|" + std::to_string(shape)})) << sql;
    }
}

// Statements kept prepared do not keep the file open once the connection closes.
TEST_F(StatementReuseTest, ClosingReleasesTheFile) {
  auto handlesOnTheFile = [&] {
    int n = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (std::filesystem::read_symlink(fd.path(), ec) == path()) ++n;
    }
    return n;
  };
  RowsOf(*cn_, "SELECT Name FROM People WHERE Name='bob'");
  RowsOf(*cn_, "SELECT Name FROM People");
  EXPECT_EQ(handlesOnTheFile(), 1);
  cn_->Close();
  EXPECT_EQ(handlesOnTheFile(), 0);
}

}  // namespace
}  // namespace kq::ado
