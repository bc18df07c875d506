// Lookups in the host's field dictionary on a real SQLite file.
#include "export/field_dictionary.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "module/report_context.h"
#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "tests/module/fake_host.h"

namespace kq::testing {
namespace {

using common::LookupField;
using common::TableHasField;

// The fixture's TableInfo with the type and length columns of the host's dictionary.
constexpr const char* kDictionary = R"(
ALTER TABLE TableInfo ADD COLUMN FieldType TEXT;
ALTER TABLE TableInfo ADD COLUMN FieldLength;
INSERT INTO TableInfo VALUES
  ('AttenResult', 'EmpID', '工号', 'varchar', 10),
  ('AttenResult', 'WkDate', '日期', 'datetime', 8),
  ('AttenResult', 'LateMin', '迟到', 'int', 4),
  ('AttenResult', 'LateTimes', '迟到', 'int', 2),
  ('AttenResult', NULL, '空名', 'varchar', 3),
  ('AttenResult', 'Note', '备注', NULL, 50),
  ('AttenResult', 'Huge', '超长', 'text', 40000),
  ('AttenResult', 'NoLen', '无长', 'text', NULL),
  ('AttenResult', 'Word', '长度字', 'text', 'long'),
  ('AttenResult', 'Quote', 'O''Neil''s 时数', 'float', 8),
  ('O''Table', 'EmpID', '工号', 'varchar', 12),
  ('Wages', 'WageType', '薪资类别', 'varchar', 20);
)";

class FieldDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = OpenHostDatabase(CreateHostDatabase(folder.path, kDictionary));
  }
  // Looks up with sentinel outputs, so that an untouched output can be seen.
  struct Found {
    std::string name, type;
    int16_t length;
  };
  Found Lookup(const std::string& caption, const std::string& table) {
    std::string type = "untouched";
    Int16 length(-7);
    std::string name = LookupField(*connection, caption, type, length, table);
    return {name, type, length.value()};
  }
  TempFolder folder;
  Ref<ado::Connection> connection;
};

TEST_F(FieldDictionary, LookupResults) {
  const struct {
    const char* caption;
    const char* table;
    Found expected;
  } cases[] = {
      {"工号", "AttenResult", {"EmpID", "varchar", 10}},
      {"日期", "AttenResult", {"WkDate", "datetime", 8}},
      // Two rows for one caption: the first the database returns wins.
      {"迟到", "AttenResult", {"LateMin", "int", 4}},
      // The same caption in another table.
      {"工号", "O'Table", {"EmpID", "varchar", 12}},
      // A null name reads as empty text, yet both outputs are written.
      {"空名", "AttenResult", {"", "varchar", 3}},
      {"备注", "AttenResult", {"Note", "", 50}},
      // A length that is no 16-bit number ends the lookup after name and type.
      {"超长", "AttenResult", {"Huge", "text", -7}},
      {"无长", "AttenResult", {"NoLen", "text", -7}},
      {"长度字", "AttenResult", {"Word", "text", -7}},
      // Apostrophes in the caption are data, not command text.
      {"O'Neil's 时数", "AttenResult", {"Quote", "float", 8}},
      {"' OR '1'='1", "AttenResult", {"", "untouched", -7}},
      {"无此字段", "AttenResult", {"", "untouched", -7}},
      {"工号", "", {"", "untouched", -7}},
      {"工号", "NoSuchTable", {"", "untouched", -7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " in " + c.table);
    const Found f = Lookup(c.caption, c.table);
    EXPECT_EQ(f.name, c.expected.name);
    EXPECT_EQ(f.type, c.expected.type);
    EXPECT_EQ(f.length, c.expected.length);
  }
}

TEST_F(FieldDictionary, TableNameComparesAsTheHostDatabaseDoes) {
  // The dictionary's names ignore letter case and trailing blanks.
  EXPECT_EQ(Lookup("工号", "attenresult ").name, "EmpID");
}

TEST_F(FieldDictionary, FailingQueryIsQuiet) {
  connection->Close();
  EXPECT_EQ(Lookup("工号", "AttenResult").type, "untouched");
  EXPECT_EQ(Lookup("工号", "AttenResult").name, "");
  EXPECT_FALSE(TableHasField(*connection, "EmpID", "AttenResult"));
}

TEST_F(FieldDictionary, TableHasField) {
  const struct {
    const char* field;
    const char* table;
    bool expected;
  } cases[] = {
      {"EmpID", "AttenResult", true}, {"WageType", "AttenResult", false},
      {"WageType", "Wages", true},    {"EmpID", "Wages", false},
      {"EmpID", "O'Table", true},     {"EmpID", "NoSuchTable", false},
      {"EmpID", "", false},           {"EmpID", "x') OR ('1'='1", false},
      {"empid", "ATTENRESULT", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TableHasField(*connection, c.field, c.table), c.expected)
        << c.field << " in " << c.table;
}

// A caption the dictionary cannot be asked about is not a caption it lacks: the lookups
// let a busy database's failure through instead of answering "none".
TEST_F(FieldDictionary, ABusyDatabaseIsNotAnAnswer) {
  auto impatient = ado::Connection::Create();
  impatient->Open("Provider=SQLite;Busy Timeout=20;Data Source=" + folder.path + "/host.db", true);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open((folder.path + "/host.db").c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string type;
  Int16 length(0);
  for (const std::function<void()>& ask : std::initializer_list<std::function<void()>>{
           [&] { LookupField(*impatient, "工号", type, length, "AttenResult"); },
           [&] { TableHasField(*impatient, "EmpID", "AttenResult"); }}) {
    try {
      ask();
      ADD_FAILURE() << "answered while the database was locked";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), ado::AdoError::kDatabaseBusy) << e.description();
    }
  }
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  EXPECT_EQ(LookupField(*impatient, "工号", type, length, "AttenResult"), "EmpID");
}

TEST_F(FieldDictionary, TheContextsConnectionIsUsed) {
  common::ResetContext();
  std::string type;
  Int16 length(0);
  EXPECT_EQ(LookupField("工号", type, length, "AttenResult"), "");  // no connection yet
  EXPECT_FALSE(TableHasField("EmpID", "AttenResult"));
  common::Context().Connection = connection;
  EXPECT_EQ(LookupField("工号", type, length, "AttenResult"), "EmpID");
  EXPECT_EQ(type, "varchar");
  EXPECT_EQ(length.value(), 10);
  EXPECT_TRUE(TableHasField("EmpID", "AttenResult"));
  common::ResetContext();
}

}  // namespace
}  // namespace kq::testing
