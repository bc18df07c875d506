#include "platform/ado/host_text_collation.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "platform/ado/connection.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(HostTextCollationTest, ComparesIgnoringAsciiCaseAndTrailingBlanks) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"Persinfo ", "PERSINFO", 0},
      {"persinfo", "PERSINFO   ", 0},
      {"", "   ", 0},
      {"Ab", "aB", 0},
      {"abc", "abd", -1},
      {"ABC", "abd", -1},
      {"a", "ab", -1},
      {"a b", "a", 1},        // a blank inside counts
      {" a", "a", -1},        // so does a leading one
      {"a\t", "a", 1},        // only U+0020 is a trailing blank
      {"a\xC2\xA0", "a", 1},  // no-break space is not a blank
      {"_", "a", -1},         // letters compare as lower case: '_' (0x5F) < 'a' (0x61)
      {"_", "A", -1},
      {"\xC3\x89", "\xC3\xA9", -1},  // É and é: only ASCII letters have case here
      {"工号", "工号 ", 0},
      {"工号", "工資", Sign(std::string("工号").compare("工資"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.a + "' vs '" + c.b + "'");
    EXPECT_EQ(Sign(CompareHostText(c.a, c.b)), c.sign);
    EXPECT_EQ(Sign(CompareHostText(c.b, c.a)), -c.sign);
  }
}

// SQLite needs a consistent order: sorting with the collation and comparing neighbours must
// never contradict.
TEST(HostTextCollationTest, IsAConsistentOrder) {
  std::vector<std::string> texts = {"b",  "A",  "a ", "B  ", "",   " ",   "ab", "Ab ",
                                    "a_", "A[", "z",  "Z",   "工", "a\t", "aB"};
  for (const auto& x : texts)
    for (const auto& y : texts)
      for (const auto& z : texts)
        if (CompareHostText(x, y) <= 0 && CompareHostText(y, z) <= 0) {
          EXPECT_LE(CompareHostText(x, z), 0) << x << "|" << y << "|" << z;
        }
}

class HostTextColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RunSqlDirectly(folder_.path() / "t.db",
                            "CREATE TABLE Names (Name TEXT COLLATE HOSTTEXT, Plain TEXT);"
                            "INSERT INTO Names VALUES ('Persinfo ', 'Persinfo ');"
                            "INSERT INTO Names VALUES ('persinfo', 'persinfo');"
                            "INSERT INTO Names VALUES ('DimissionInfo', 'DimissionInfo');"
                            "INSERT INTO Names VALUES ('b', 'b');"
                            "INSERT INTO Names VALUES ('A', 'A');"
                            "INSERT INTO Names VALUES ('C', 'C');");
    cn_->Open("Provider=SQLite;Data Source=" + (folder_.path() / "t.db").string(), false);
  }
  int32_t Count(const std::string& where) {
    return cn_->Execute("SELECT Name FROM Names WHERE " + where)->RecordCount();
  }

  testing::TempFolder folder_;
  Ref<Connection> cn_ = Connection::Create();
};

TEST_F(HostTextColumnTest, OperatorsFollowTheCollation) {
  const std::pair<const char*, int32_t> cases[] = {
      {"Name = 'PERSINFO'", 2},
      {"Name = 'persinfo   '", 2},  // a trailing blank in the literal
      {"'PERSINFO' = Name", 2},
      {"Name <> 'PERSINFO'", 4},
      {"Name IN ('DIMISSIONINFO', 'persInfo ')", 3},
      {"Name NOT IN ('a', 'B', 'c')", 3},
      {"Name > 'c'", 3},  // DimissionInfo and both Persinfo sort after C
      {"Name LIKE 'PERSINFO%'", 2},
      {"Name LIKE 'dimission%'", 1},
      // LIKE ignores ASCII case but not trailing blanks, on either side; the patterns the
      // reports send end in "%", which takes the blanks.
      {"Name LIKE 'PERSINFO'", 1},
      {"Name LIKE 'PERSINFO '", 1},
      {"Name LIKE '%ERSINF%'", 2},
      // Columns without the collation keep SQLite's exact comparison.
      {"Plain = 'PERSINFO'", 0},
      {"Plain = 'Persinfo'", 0},
      {"Plain = 'Persinfo '", 1},
  };
  for (const auto& [where, count] : cases) EXPECT_EQ(Count(where), count) << where;
}

TEST_F(HostTextColumnTest, OrderingGroupingAndUniquenessFollowTheCollation) {
  Ref<Recordset> rs = cn_->Execute("SELECT Name FROM Names WHERE length(Name) = 1 ORDER BY Name");
  std::vector<std::string> order;
  for (; !rs->Eof(); rs->MoveNext()) order.push_back(rs->Fields("Name").ToString());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "b", "C"}));  // binary order: A, C, b

  EXPECT_EQ(cn_->Execute("SELECT DISTINCT Name FROM Names")->RecordCount(), 5);
  EXPECT_EQ(cn_->Execute("SELECT DISTINCT Plain FROM Names")->RecordCount(), 6);

  cn_->Execute("CREATE UNIQUE INDEX NameKey ON Names (Name) WHERE Name <> 'persinfo'");
  try {
    cn_->Execute("INSERT INTO Names VALUES ('DIMISSIONINFO  ', 'x')");
    ADD_FAILURE() << "a key differing only in case and trailing blanks was accepted";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find("UNIQUE constraint failed"), std::string::npos)
        << e.description();
  }
}

// Other SQLite tools need the collation before they can compare such columns; the host's own
// tools get it from RegisterHostTextCollation.
TEST_F(HostTextColumnTest, PlainSqliteNeedsTheCollationRegistered) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((folder_.path() / "t.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  const char* sql = "SELECT count(*) FROM Names WHERE Name = 'PERSINFO'";
  sqlite3_stmt* s = nullptr;
  EXPECT_NE(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
  EXPECT_STREQ(sqlite3_errmsg(db), "no such collation sequence: HOSTTEXT");
  sqlite3_finalize(s);

  RegisterHostTextCollation(db);
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 2);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

}  // namespace
}  // namespace kq::ado
