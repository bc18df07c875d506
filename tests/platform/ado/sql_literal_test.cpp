#include "platform/ado/sql_literal.h"

#include <gtest/gtest.h>

#include "platform/ado/connection.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

const std::pair<std::string, std::string> kCases[] = {
    {"", "''"},
    {"abc", "'abc'"},
    {"O'Brien", "'O''Brien'"},
    {"'", "''''"},
    {"''", "''''''"},
    {"x' OR '1'='1", "'x'' OR ''1''=''1'"},
    {"a'); DROP TABLE Persinfo; --", "'a''); DROP TABLE Persinfo; --'"},
    {"工号", "'工号'"},
    {"\"double\"", "'\"double\"'"},
};

TEST(QuoteLiteralTest, EnclosesAndDoublesInnerQuotes) {
  for (const auto& [text, quoted] : kCases) EXPECT_EQ(QuoteLiteral(text), quoted) << text;
}

// SQLite itself reads every literal back as the original text, as one value of one statement.
TEST(QuoteLiteralTest, TheDatabaseReadsTheLiteralBackUnchanged) {
  testing::SampleDatabase db;
  auto cn = Connection::Create();
  cn->Open(db.connectionString(), true);
  for (const auto& [text, quoted] : kCases) {
    SCOPED_TRACE(text);
    Ref<Recordset> rs = cn->Execute("SELECT " + QuoteLiteral(text) + " AS v");
    ASSERT_EQ(rs->RecordCount(), 1);
    ASSERT_EQ(rs->FieldCount(), 1);
    EXPECT_EQ(rs->Fields("v").ToString(), text);
  }
  // A value pasted in with its quotes doubled matches only itself.
  Ref<Recordset> rs =
      cn->Execute("SELECT EmpID FROM Persinfo WHERE Name = " + QuoteLiteral("x' OR '1'='1"));
  EXPECT_EQ(rs->RecordCount(), 0);
  rs = cn->Execute("SELECT EmpID FROM Persinfo WHERE Name = " + QuoteLiteral("O'Brien"));
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->Fields("EmpID").ToString(), "0012");
}

}  // namespace
}  // namespace kq::ado
