/*
 * Runs SQL through a Connection and checks what the returned Recordset reports: value types, field
 * lookup, record counts, cursor movement and lifetime. The fixture adds a table of date and
 * untyped columns to the sample database, then opens the connection that the tests share. A test
 * usually takes its set from Execute, reads the current record through Fields and steps with
 * MoveNext until Eof. Failures are checked by number and by full text, so a change of wording
 * breaks these tests too.
 */
#include "platform/ado/recordset.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>

#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/basic/runtime_error.h"
#include "tests/platform/ado/temp_database.h"

namespace kq::ado {
namespace {

// The two pieces join into one string, so the space that ends the first piece is part of the
// compared text.
constexpr const char* kNoCurrentRecordText =
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
    "requires a current record.";
constexpr const char* kItemNotFoundText =
    "Item cannot be found in the collection corresponding to the requested name or ordinal.";

// Runs the action through CaughtError and compares the whole description, not a part of it. Both
// checks are EXPECTs, so a wrong number does not hide a wrong text.
void ExpectError(const std::function<void()>& action, int32_t number, const char* description) {
  const RuntimeError e = testing::CaughtError(action);
  EXPECT_EQ(e.number(), number);
  EXPECT_EQ(e.description(), description);
}

class RecordsetTest : public ::testing::Test {
 protected:
  // The table is written directly and before Open, because the tests' own connection is opened
  // read-only.
  void SetUp() override {
    // Row 1 holds well-formed dates. Row 2 holds texts that must not become dates: a day that does
    // not exist, another notation and missing zero padding. Row 3 holds a date without a time in
    // the DATETIME column, plain numbers in date columns and the bytes 41 42 43 in the untyped
    // column, which read as "ABC".
    testing::RunSqlDirectly(sample_.path(),
                            "CREATE TABLE Kinds (id INTEGER, d DATE, dt DATETIME, lower_d date,"
                            " sized DATE(10), t TEXT, n);"
                            "INSERT INTO Kinds VALUES (1, '2024-01-31', '2024-01-31 08:30:05',"
                            " '2024-02-29', '2024-03-01', '2024-01-31', '2024-01-31');"
                            "INSERT INTO Kinds VALUES (2, '2024-02-30', '31.01.2024', '2024-1-5',"
                            " NULL, NULL, NULL);"
                            "INSERT INTO Kinds VALUES (3, NULL, '2024-01-31', 45322, 45322.5,"
                            " 't', x'414243');");
    cn_->Open(sample_.connectionString(), true);
  }
  // Expects exactly one record with one field. The checks do not stop the function, so an empty
  // set is reported with its SQL and then Fields(0) raises the no-current-record error.
  Variant One(const std::string& sql) {
    Ref<Recordset> rs = cn_->Execute(sql);
    EXPECT_EQ(rs->RecordCount(), 1) << sql;
    EXPECT_EQ(rs->FieldCount(), 1) << sql;
    return rs->Fields(0);
  }

  testing::SampleDatabase sample_;
  // Created closed and opened in SetUp. Being declared after sample_, it is destroyed first, so
  // the fixture drops its reference to the connection before the database object goes.
  Ref<Connection> cn_ = Connection::Create();
};

TEST_F(RecordsetTest, ValuesComeAsTheRuntimesTypes) {
  struct Case {
    const char* sql;
    VarType type;
    Variant value;  // compared with Equals; unused for Null
  };
  // Integers that fit 32 bits come as Long and all others as Double: 2147483647 is still Long,
  // 2147483648 is not. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it reads as
  // 9007199254740992. Literals beyond the range of a double, such as 1e999, read as infinity.
  const Case cases[] = {
      {"SELECT 42", VarType::Long, Variant(int32_t{42})},
      {"SELECT -7", VarType::Long, Variant(int32_t{-7})},
      {"SELECT 2147483647", VarType::Long, Variant(int32_t{2147483647})},
      {"SELECT -2147483648", VarType::Long, Variant(int32_t{-2147483647 - 1})},
      {"SELECT 2147483648", VarType::Double, Variant(2147483648.0)},
      {"SELECT -2147483649", VarType::Double, Variant(-2147483649.0)},
      {"SELECT 9007199254740993", VarType::Double, Variant(9007199254740992.0)},
      {"SELECT 0.5", VarType::Double, Variant(0.5)},
      {"SELECT 1e300", VarType::Double, Variant(1e300)},
      {"SELECT 1e999", VarType::Double, Variant(HUGE_VAL)},
      {"SELECT -1e999", VarType::Double, Variant(-HUGE_VAL)},
      {"SELECT -1e-300", VarType::Double, Variant(-1e-300)},
      {"SELECT -2147483649.5", VarType::Double, Variant(-2147483649.5)},
      {"SELECT 'abc'", VarType::String, Variant("abc")},
      {"SELECT ''", VarType::String, Variant("")},
      {"SELECT '王小明'", VarType::String, Variant("王小明")},
      {"SELECT NULL", VarType::Null, Variant()},
      {"SELECT Y FROM AttenResult WHERE EmpID = '0031' AND Mon = '03'", VarType::Long,
       Variant(int32_t{0})},
      {"SELECT X FROM AttenResult WHERE EmpID = '0012'", VarType::Double, Variant(21.5)},
      // Columns declared DATE or DATETIME read their stored dates as dates...
      {"SELECT d FROM Kinds WHERE id = 1", VarType::Date, Variant(Date::FromYmd(2024, 1, 31))},
      {"SELECT dt FROM Kinds WHERE id = 1", VarType::Date,
       Variant(Date::FromYmdHms(2024, 1, 31, 8, 30, 5))},
      {"SELECT dt FROM Kinds WHERE id = 3", VarType::Date, Variant(Date::FromYmd(2024, 1, 31))},
      {"SELECT lower_d FROM Kinds WHERE id = 1", VarType::Date,
       Variant(Date::FromYmd(2024, 2, 29))},
      {"SELECT sized FROM Kinds WHERE id = 1", VarType::Date, Variant(Date::FromYmd(2024, 3, 1))},
      {"SELECT d AS Day FROM Kinds WHERE id = 1", VarType::Date,
       Variant(Date::FromYmd(2024, 1, 31))},
      {"SELECT [d] AS [Day] FROM Kinds WHERE id = 1", VarType::Date,
       Variant(Date::FromYmd(2024, 1, 31))},
      // ...while a text there that is no stored date stays text, and NULL stays Null.
      {"SELECT d FROM Kinds WHERE id = 2", VarType::String, Variant("2024-02-30")},
      {"SELECT dt FROM Kinds WHERE id = 2", VarType::String, Variant("31.01.2024")},
      {"SELECT lower_d FROM Kinds WHERE id = 2", VarType::String, Variant("2024-1-5")},
      {"SELECT d FROM Kinds WHERE id = 3", VarType::Null, Variant()},
      // A number stored in a date column stays a number.
      {"SELECT lower_d FROM Kinds WHERE id = 3", VarType::Long, Variant(int32_t{45322})},
      {"SELECT sized FROM Kinds WHERE id = 3", VarType::Double, Variant(45322.5)},
      // Only declared columns convert: text columns, untyped columns and expressions do not.
      {"SELECT t FROM Kinds WHERE id = 1", VarType::String, Variant("2024-01-31")},
      {"SELECT n FROM Kinds WHERE id = 1", VarType::String, Variant("2024-01-31")},
      {"SELECT min(d) FROM Kinds", VarType::String, Variant("2024-01-31")},
      {"SELECT '2024-01-31'", VarType::String, Variant("2024-01-31")},
      // A blob reads as the text of its bytes.
      {"SELECT n FROM Kinds WHERE id = 3", VarType::String, Variant("ABC")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const Variant v = One(c.sql);
    // A wrong type ends the test here, since the value checks below choose their conversion by the
    // expected type.
    ASSERT_EQ(v.type(), c.type);
    if (c.type == VarType::Null) continue;
    if (c.type == VarType::String) {
      EXPECT_EQ(v.ToString(), c.value.ToString());
    } else {
      // Numbers and dates are both compared as doubles, bit for bit, so no rounding difference
      // passes and even the sign of a zero would count.
      EXPECT_EQ(std::bit_cast<uint64_t>(v.ToDouble()), std::bit_cast<uint64_t>(c.value.ToDouble()));
    }
  }
}

TEST_F(RecordsetTest, FieldsAreFoundByNameIgnoringCaseAndByOrdinal) {
  // The uneven spacing, the brackets and the alias are deliberate input: the names must come out
  // as the result's columns, with "[X]  AS C" giving "C".
  Ref<Recordset> rs = cn_->Execute(
      "select WkDate,EmpID,[X]  AS C,HoliOTName  from dimAttenResult where EmpID = '0012'"
      " AND WkDate = '2024-05-01'");
  ASSERT_EQ(rs->RecordCount(), 1);
  ASSERT_EQ(rs->FieldCount(), 4);
  const char* names[] = {"WkDate", "EmpID", "C", "HoliOTName"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(rs->FieldName(i), names[i]);

  EXPECT_EQ(rs->Fields("wkdate").ToDate(), Date::FromYmd(2024, 5, 1));
  EXPECT_EQ(rs->Fields("WKDATE").ToDate(), Date::FromYmd(2024, 5, 1));
  EXPECT_EQ(rs->Fields("empid").ToString(), "0012");
  EXPECT_EQ(rs->Fields("c").ToDouble(), 7.5);
  EXPECT_EQ(rs->Fields("holiotname").ToString(), "劳动节");
  EXPECT_EQ(rs->Fields(1).ToString(), "0012");
  EXPECT_EQ(rs->Fields(3).ToString(), "劳动节");

  // The column X is known only by its alias C. Names are not trimmed, so "WkDate " is unknown, and
  // with four fields the valid ordinals are 0 to 3.
  ExpectError([&] { rs->Fields("X"); }, AdoError::kItemNotFound, kItemNotFoundText);
  ExpectError([&] { rs->Fields("WkDate "); }, AdoError::kItemNotFound, kItemNotFoundText);
  ExpectError([&] { rs->Fields(""); }, AdoError::kItemNotFound, kItemNotFoundText);
  ExpectError([&] { rs->Fields(4); }, AdoError::kItemNotFound, kItemNotFoundText);
  ExpectError([&] { rs->Fields(-1); }, AdoError::kItemNotFound, kItemNotFoundText);
  ExpectError([&] { rs->FieldName(4); }, AdoError::kItemNotFound, kItemNotFoundText);
}

TEST_F(RecordsetTest, TheFirstOfTwoFieldsWithOneNameWins) {
  // Total and TOTAL are equal once case is ignored, so the name finds the first and the second can
  // be reached only by its ordinal.
  Ref<Recordset> rs = cn_->Execute("SELECT 1 AS Total, 2 AS TOTAL, '工号' AS 工号");
  EXPECT_EQ(rs->Fields("total").ToInt32(), 1);
  EXPECT_EQ(rs->Fields(1).ToInt32(), 2);
  EXPECT_EQ(rs->Fields("工号").ToString(), "工号");
}

TEST_F(RecordsetTest, RecordCountIsExactAsSoonAsTheCommandReturns) {
  const std::pair<const char*, int32_t> cases[] = {
      {"SELECT * FROM Persinfo WHERE EmpID = 'none'", 0},
      {"SELECT * FROM Persinfo WHERE EmpID = '0031'", 1},
      {"SELECT * FROM dimAttenResult", 7},
      {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
       " SELECT i, 'row ' || i AS label FROM n",
       5000},
  };
  for (const auto& [sql, count] : cases) {
    SCOPED_TRACE(sql);
    Ref<Recordset> rs = cn_->Execute(sql);
    EXPECT_EQ(rs->RecordCount(), count);
    // Walking counts the records independently of RecordCount, so a count that disagrees with the
    // rows delivered shows up.
    int32_t walked = 0;
    for (; !rs->Eof(); rs->MoveNext()) ++walked;
    EXPECT_EQ(walked, count);
    EXPECT_EQ(rs->RecordCount(), count);  // reading does not change it
  }
}

TEST_F(RecordsetTest, RowsComeInTheOrderTheCommandAsks) {
  Ref<Recordset> rs = cn_->Execute(
      "SELECT i, 'row ' || i AS label FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL"
      " SELECT i + 1 FROM n WHERE i < 3000) SELECT i FROM n) ORDER BY i DESC");
  for (int32_t expected = 3000; expected >= 1; --expected, rs->MoveNext()) {
    // Checked before each read, so a set that is too short fails here instead of raising an error
    // from Fields.
    ASSERT_FALSE(rs->Eof());
    ASSERT_EQ(rs->Fields("i").ToInt32(), expected);
    ASSERT_EQ(rs->Fields("label").ToString(), "row " + std::to_string(expected));
  }
  EXPECT_TRUE(rs->Eof());
}

// Past the first block of cells and of texts, with a text longer than a block among short
// ones: every value reads back as the row made it, in its place.
TEST_F(RecordsetTest, ALargeResultReadsBackValueForValue) {
  constexpr int32_t kRows = 40000;  // 160,000 values
  constexpr int32_t kLongRow = 20001;
  // hex of 150000 zero bytes gives 300000 characters '0', which replace turns into 'x'. The other
  // columns mix empty texts, nulls, doubles, integers and texts: row 21 has an empty label, a null
  // quarter and the integer 21000000.
  Ref<Recordset> rs = cn_->Execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kRows) + ") SELECT i, CASE WHEN i = " + std::to_string(kLongRow) +
      " THEN replace(hex(zeroblob(150000)), '0', 'x') WHEN i % 7 = 0 THEN '' ELSE '第' || i END"
      " AS label, CASE WHEN i % 3 = 0 THEN NULL ELSE i / 4.0 END AS quarter,"
      " CASE WHEN i % 5 = 0 THEN 'x' ELSE i * 1000000 END AS mixed FROM n");
  ASSERT_EQ(rs->RecordCount(), kRows);
  for (int32_t i = 1; i <= kRows; ++i, rs->MoveNext()) {
    ASSERT_FALSE(rs->Eof());
    ASSERT_EQ(rs->Fields(0).ToInt32(), i);
    // Tests the long row first, in the same order as the CASE in the query.
    const std::string label = i == kLongRow ? std::string(300000, 'x')
                              : i % 7 == 0  ? std::string()
                                            : "第" + std::to_string(i);
    ASSERT_EQ(rs->Fields("label").ToString(), label) << "row " << i;
    const Variant quarter = rs->Fields(2);
    if (i % 3 == 0) {
      ASSERT_TRUE(quarter.IsNull()) << "row " << i;
    } else {
      // Whole quarters stay Double too: row 4 gives 1.0. Quarters are exact in binary, so plain
      // equality is enough.
      ASSERT_EQ(quarter.type(), VarType::Double);
      ASSERT_EQ(quarter.ToDouble(), i / 4.0);
    }
    const Variant mixed = rs->Fields(3);
    if (i % 5 == 0) {
      ASSERT_EQ(mixed.ToString(), "x");
    } else {
      // Widened before multiplying, because the last rows reach about 40000000000, beyond 32 bits.
      // The type changes between row 2147 (2147000000, Long) and row 2148 (2148000000, Double).
      const int64_t big = int64_t{i} * 1000000;
      ASSERT_EQ(mixed.type(), big > INT32_MAX ? VarType::Double : VarType::Long) << "row " << i;
      ASSERT_EQ(mixed.ToDouble(), static_cast<double>(big));
    }
  }
  EXPECT_TRUE(rs->Eof());
}

TEST_F(RecordsetTest, AnEmptySetIsAtBofAndEofAndHasNoCurrentRecord) {
  Ref<Recordset> rs = cn_->Execute("SELECT EmpID, Name FROM Persinfo WHERE 0");
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_EQ(rs->FieldCount(), 2);  // the fields are known without a record
  EXPECT_EQ(rs->FieldName(1), "Name");
  ExpectError([&] { rs->Fields("EmpID"); }, AdoError::kNoCurrentRecord, kNoCurrentRecordText);
  ExpectError([&] { rs->Fields(0); }, AdoError::kNoCurrentRecord, kNoCurrentRecordText);
  ExpectError([&] { rs->MoveNext(); }, AdoError::kNoCurrentRecord, kNoCurrentRecordText);
  // MoveFirst also needs a record to go to, so it fails on an empty set although it succeeds from
  // Eof on a filled one.
  ExpectError([&] { rs->MoveFirst(); }, AdoError::kNoCurrentRecord, kNoCurrentRecordText);
  // An unknown name is reported as such even without a record.
  ExpectError([&] { rs->Fields("Nope"); }, AdoError::kItemNotFound, kItemNotFoundText);
}

TEST_F(RecordsetTest, ReadingPastTheLastRecordFailsUntilMoveFirst) {
  Ref<Recordset> rs = cn_->Execute("SELECT EmpID FROM Persinfo ORDER BY EmpID");
  ASSERT_EQ(rs->RecordCount(), 3);
  EXPECT_FALSE(rs->Bof());
  EXPECT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields("EmpID").ToString(), "0012");
  rs->MoveNext();
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("EmpID").ToString(), "0040");
  EXPECT_FALSE(rs->Eof());
  // Stepping off the last of the three records succeeds and sets Eof; only the next MoveNext
  // fails, and it leaves the set at Eof.
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());
  EXPECT_FALSE(rs->Bof());
  ExpectError([&] { rs->Fields("EmpID"); }, AdoError::kNoCurrentRecord, kNoCurrentRecordText);
  ExpectError([&] { rs->MoveNext(); }, AdoError::kNoCurrentRecord, kNoCurrentRecordText);
  EXPECT_TRUE(rs->Eof());

  rs->MoveFirst();
  EXPECT_FALSE(rs->Eof());
  EXPECT_EQ(rs->Fields("EmpID").ToString(), "0012");
}

TEST_F(RecordsetTest, OutlivesItsConnection) {
  Ref<Recordset> rs = cn_->Execute("SELECT EmpID, Name FROM Persinfo ORDER BY EmpID");
  // Closing and then dropping the fixture's reference shows that counting, moving and reading need
  // nothing from the open connection.
  cn_->Close();
  cn_.reset();
  ASSERT_EQ(rs->RecordCount(), 3);
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("Name").ToString(), "王小明");
}

TEST_F(RecordsetTest, TravelsInsideAVariant) {
  Ref<Recordset> rs = cn_->Execute("SELECT 'v' AS a");
  Variant held(rs);
  ASSERT_TRUE(held.IsObject());
  rs.reset();  // the variant keeps the set alive
  Ref<Recordset> back = QueryAs<Recordset>(held.ToObject());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Fields("a").ToString(), "v");
  // Asking for a type the object does not have gives an empty Ref, not an error.
  EXPECT_FALSE(QueryAs<Connection>(held.ToObject()));
}

}  // namespace
}  // namespace kq::ado
