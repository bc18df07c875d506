/*
 * Generates demo databases in temporary folders and checks them with SQL. The first tests cover
 * the generator as a whole: the same options give the same content, and bad options leave an
 * existing file as it was. The others open one generated month read-only and check that its tables
 * agree with each other: captions, the organisation tree, daily results, monthly sums, wages and
 * leavers. Expected numbers follow from the options, which are seed, people, year and month, so
 * they have to change together.
 */
#include "host/db/demo_generator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "host/db/host_schema.h"
#include "tests/host/db/host_db_fixture.h"

namespace kq::host {
namespace {

using testing::OpenDatabase;
using testing::Query;
using testing::Rows;

// Every row of every table, in a fixed order.
std::map<std::string, Rows> Content(const std::string& path) {
  // The fixed order makes two databases comparable as plain values, whatever order the rows were
  // stored in. The tables come from the schema's own list, so a table added there is compared too.
  auto c = OpenDatabase(path);
  std::map<std::string, Rows> content;
  for (const auto& t : HostTables()) content[t.name] = Query(*c, "SELECT * FROM " + t.name + " ORDER BY 1, 2, 3");
  return content;
}

class DemoGeneratorTest : public testing::TempFolderTest {
 protected:
  std::string Generate(const std::string& name, DemoOptions o) {
    std::string path = PathOf(name);
    GenerateDemoDatabase(path, o);
    return path;
  }
};

// The first two runs share a seed and have to match in full. The third differs in the seed alone,
// and both people and results have to differ. Of 30 people one in eight gives 3 leavers, the
// fraction being dropped.
TEST_F(DemoGeneratorTest, SameSeedGivesSameContentAndAnotherSeedDoesNot) {
  auto a = Content(Generate("a.db", {42, 30, 2024, 1}));
  auto b = Content(Generate("b.db", {42, 30, 2024, 1}));
  auto c = Content(Generate("c.db", {43, 30, 2024, 1}));
  EXPECT_EQ(a, b);
  EXPECT_NE(a["Persinfo"], c["Persinfo"]);
  EXPECT_NE(a["AttenResult"], c["AttenResult"]);
  EXPECT_EQ(a["Persinfo"].size(), 30u);
  EXPECT_EQ(a["DimissionInfo"].size(), 3u);  // one in eight
}

TEST_F(DemoGeneratorTest, RefusesBadOptionsAndLeavesAnExistingFileAlone) {
  const std::string path = PathOf("host.db");
  std::ofstream(path) << "the old database";
  // The bad options lie just outside what is accepted: no people, too many people, month 13 and
  // month 0. The file already at the path has to keep its text after the four attempts.
  for (DemoOptions bad : {DemoOptions{1, 0, 2024, 1}, DemoOptions{1, 10000, 2024, 1},
                          DemoOptions{1, 10, 2024, 13}, DemoOptions{1, 10, 2024, 0}}) {
    EXPECT_THROW(GenerateDemoDatabase(path, bad), std::exception);
  }
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "the old database");
  // One entry in the folder is the old file itself, so a temporary file left by a failed run would
  // raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // nothing left over
}

class DemoContentTest : public DemoGeneratorTest {
 protected:
  // The base set-up has to come first, because it creates the folder into which the database is
  // generated. The 40 people and the 31 days of January are behind the counts in the tests below.
  void SetUp() override {
    DemoGeneratorTest::SetUp();
    c_ = OpenDatabase(Generate("host.db", {5, 40, 2024, 1}));
  }
  Rows Q(const std::string& sql) { return Query(*c_, sql); }
  Ref<ado::Connection> c_;
};

TEST_F(DemoContentTest, EveryReportColumnHasAChineseCaption) {
  for (const char* table : {"Persinfo", "DimissionInfo", "AttenResult", "DimAttenResult", "AttenSum",
                            "DimAttenSum", "WageDetail", "DimWageDetail", "Ex_Rest"}) {
    auto columns = Q("SELECT name FROM pragma_table_info('" + std::string(table) + "')");
    ASSERT_FALSE(columns.empty()) << table;
    for (const auto& col : columns) {
      auto info = Query(*c_, "SELECT Info FROM TableInfo WHERE TableName = ? AND FieldName = ?",
                   {table, col[0]});
      // Exactly one row: none would leave a report column without a caption, and two would make
      // the caption depend on row order.
      ASSERT_EQ(info.size(), 1u) << table << "." << col[0];
      // A CJK character is three bytes in UTF-8, led by 0xE3..0xE9.
      unsigned char lead = static_cast<unsigned char>(info[0][0][0]);
      // The character 工, for example, is E5 B7 A5 in UTF-8 and passes, while a Latin letter is
      // below 0x80 and fails.
      EXPECT_TRUE(lead >= 0xE3 && lead <= 0xE9) << table << "." << col[0] << " " << info[0][0];
    }
  }
}

TEST_F(DemoContentTest, TreeDictionaryHoldsTheOrganisationAndWageTypes) {
  // The tree build's own lookups: the root caption, its id, then children by ParID.
  auto root = Q("SELECT ChiID FROM Dict_Pub WHERE SubItem = (SELECT Info FROM TableInfo "
                "WHERE TableName='Persinfo' AND FieldName='Factory')");
  ASSERT_EQ(root.size(), 1u);
  // The root's own id serves as ParID for the factories, and the same step leads down to
  // departments and teams.
  auto factories = Q("SELECT SubItem FROM dict_pub WHERE ParID=" + root[0][0] + " ORDER BY SortNo");
  EXPECT_EQ(factories, (Rows{{"一厂"}, {"二厂"}}));
  // Every placed person's factory, department and team is a path of the dictionary.
  auto unplaced = Q(
      "SELECT p.EmpID FROM Persinfo p WHERE p.Factory IS NOT NULL AND NOT EXISTS ("
      " SELECT 1 FROM Dict_Pub f JOIN Dict_Pub d ON d.ParID = f.ChiID JOIN Dict_Pub t ON t.ParID = d.ChiID"
      " WHERE f.ParID = " + root[0][0] + " AND f.SubItem = p.Factory AND d.SubItem = p.Dept"
      " AND t.SubItem = p.Team)");
  EXPECT_TRUE(unplaced.empty());
  // The dialog's wage-type query, word for word.
  auto wageTypes = Q(
      "SELECT C.SubItem FROM (TableInfo AS B INNER JOIN Dict_Pub AS A ON B.Info = A.SubItem) "
      "INNER JOIN Dict_Pub AS C ON A.ChiID = C.ParID Where B.TableName = 'Persinfo' And "
      "B.FieldName = 'WageType' ORDER BY C.SubItem");
  EXPECT_EQ(wageTypes.size(), 3u);
  EXPECT_TRUE(Q("SELECT WageType FROM WageDetail WHERE WageType NOT IN (SELECT C.SubItem FROM "
                "Dict_Pub C JOIN Dict_Pub A ON C.ParID = A.ChiID WHERE A.SubItem = '薪资类别')")
                  .empty());
  EXPECT_EQ(Q("SELECT count(DISTINCT WageType) FROM WageDetail"), (Rows{{"3"}}));
  // Ids fit 16 bits and every entry leads back to a top entry.
  EXPECT_EQ(Q("SELECT count(*) FROM Dict_Pub WHERE ChiID < 1 OR ChiID > 32767"), (Rows{{"0"}}));
  // With a parent's id smaller than the child's, each step upwards lowers the id, so the entries
  // cannot form a loop.
  EXPECT_EQ(Q("SELECT count(*) FROM Dict_Pub WHERE ParID >= ChiID"), (Rows{{"0"}}));
}

TEST_F(DemoContentTest, MonthOfDailyResultsFollowsTheCalendar) {
  // One row for each person and day, worked or not: 40 times 31 is 1240.
  EXPECT_EQ(Q("SELECT count(*) FROM AttenResult"), (Rows{{std::to_string(40 * 31)}}));
  // 1 January is a holiday: no punches, its name in HoliOTName.
  EXPECT_EQ(Q("SELECT DISTINCT HoliOTName, OnDuty1 FROM AttenResult WHERE WkDate='2024-01-01'"),
            (Rows{{"元旦", "<null>"}}));
  // Sundays nobody works; Saturdays only by a make-up exchange or weekend overtime.
  EXPECT_EQ(Q("SELECT count(*) FROM AttenResult WHERE strftime('%w', WkDate)='0' AND OnDuty1 IS NOT NULL"),
            (Rows{{"0"}}));
  // Weekday 6 is Saturday. The coalesce matters: comparing a Null overtime name with <> gives
  // Null, and the very Saturdays this query looks for would drop out of the count.
  auto saturdayWork = Q(
      "SELECT count(*) FROM AttenResult a WHERE strftime('%w', a.WkDate)='6' AND a.OnDuty1 IS NOT NULL "
      "AND NOT EXISTS (SELECT 1 FROM Ex_Rest x WHERE x.EmpID = a.EmpID AND x.RestDate = a.WkDate) "
      "AND coalesce(a.HoliOTName, '') <> '周末加班'");
  EXPECT_EQ(saturdayWork, (Rows{{"0"}}));
  // A make-up day off is a weekday without punches; its Saturday is worked.
  auto exchanges = Q("SELECT x.EmpID, a.OnDuty1, b.OnDuty1 IS NOT NULL, strftime('%w', x.RestDate) "
                     "FROM Ex_Rest x JOIN AttenResult a ON a.EmpID = x.EmpID AND a.WkDate = x.WorkDate "
                     "JOIN AttenResult b ON b.EmpID = x.EmpID AND b.WkDate = x.RestDate");
  // Without an exchange in the data the loop below would check nothing and still pass.
  ASSERT_FALSE(exchanges.empty());
  // The columns are the person, the punch on WorkDate, whether RestDate has a punch, and the
  // weekday of RestDate. In this table WorkDate is the weekday taken off and RestDate the Saturday
  // worked in its place.
  for (const auto& e : exchanges) {
    EXPECT_EQ(e[1], "<null>") << e[0];
    EXPECT_EQ(e[2], "1") << e[0];
    EXPECT_EQ(e[3], "6") << e[0];
  }
  // Punches come as six clock texts on worked days.
  EXPECT_EQ(Q("SELECT count(*) FROM AttenResult WHERE OnDuty1 IS NOT NULL AND "
              "(OffDuty1 IS NULL OR OnDuty2 IS NULL OR OffDuty2 IS NULL OR OnDuty1 NOT LIKE '__:__')"),
            (Rows{{"0"}}));
}

TEST_F(DemoContentTest, SummariesAndWagesAgreeWithTheDailyResults) {
  // Overtime is one column in the daily results and three in the summary, for ordinary days,
  // weekends and holidays, so their sum is compared. Hours are compared with a small tolerance,
  // late minutes exactly. The query returns the people who do not match, so an empty result is the
  // good one.
  auto mismatched = Q(
      "SELECT s.EmpID FROM AttenSum s JOIN (SELECT EmpID, sum(WorkHours) h, sum(LateMinutes) l, "
      "sum(OTHours) o FROM AttenResult GROUP BY EmpID) d ON d.EmpID = s.EmpID "
      "WHERE abs(s.WorkHours - d.h) > 0.011 OR s.LateMinutes <> d.l OR "
      "abs(s.OTHours + s.WeekendOTHours + s.HolidayOTHours - d.o) > 0.001");
  EXPECT_TRUE(mismatched.empty());
  EXPECT_EQ(Q("SELECT DISTINCT Yea, Mon FROM AttenSum"), (Rows{{"2024", "01"}}));
  EXPECT_EQ(Q("SELECT count(*) FROM AttenSum"), (Rows{{"40"}}));
  EXPECT_EQ(Q("SELECT count(*) FROM WageDetail WHERE Yea='2024' AND Mon='01'"), (Rows{{"40"}}));
  EXPECT_EQ(Q("SELECT count(*) FROM WageDetail WHERE abs(BaseWage + OTPay + Allowance + Bonus - "
              "Deduction - Insurance - Tax - NetPay) > 0.011"),
            (Rows{{"0"}}));
}

TEST_F(DemoContentTest, LeaversHaveResultsUntilTheyLeftInTheDimissionTables) {
  auto leavers = Q("SELECT EmpID, DimissionDate FROM DimissionInfo");
  // One in eight of 40 people.
  ASSERT_EQ(leavers.size(), 5u);
  for (const auto& l : leavers) {
    EXPECT_TRUE(Q("SELECT 1 FROM Persinfo WHERE EmpID='" + l[0] + "'").empty());
    // Results run from the first of the month to the leaving date itself, so the latest day has to
    // equal DimissionDate.
    EXPECT_EQ(Q("SELECT max(WkDate), min(WkDate) FROM DimAttenResult WHERE EmpID='" + l[0] + "'"),
              (Rows{{l[1], "2024-01-01"}}));
    EXPECT_EQ(Q("SELECT count(*) FROM DimAttenSum WHERE EmpID='" + l[0] + "'"), (Rows{{"1"}}));
    EXPECT_EQ(Q("SELECT count(*) FROM DimWageDetail WHERE EmpID='" + l[0] + "'"), (Rows{{"1"}}));
  }
}

TEST_F(DemoContentTest, UsersRightsAndCaptions) {
  EXPECT_EQ(Q("SELECT UserName, IsAdmin FROM HostUser ORDER BY UserName"),
            (Rows{{"admin", "1"}, {"guest", "0"}, {"li", "0"}, {"zhang", "0"}}));
  // Ordered by language, one tag gives the simplified, the traditional and the English caption.
  EXPECT_EQ(Q("SELECT Caption FROM LanguageCaption WHERE Project='tallysheet' AND Tag=1004 "
              "ORDER BY LanguageType"),
            (Rows{{"标题："}, {"標題："}, {"Title:"}}));
  // People with an apostrophe in the name and people not yet placed occur.
  EXPECT_EQ(Q("SELECT EmpID FROM Persinfo WHERE Employee LIKE '%''%'"), (Rows{{"0008"}}));
  // A person without a factory is what makes Factory=Factory in the list queries leave somebody
  // out.
  EXPECT_EQ(Q("SELECT EmpID FROM Persinfo WHERE Factory IS NULL"), (Rows{{"0012"}}));
}

}  // namespace
}  // namespace kq::host
