// The monthly queries' texts, and the make-up day lookup on the host's schema.
#include "monthsheet/monthly_query.h"

#include "platform/ado/recordset.h"
#include "tests/monthsheet/monthly_fixture.h"

namespace kq::testing {
namespace {

using monthsheet::FindMakeUpDay;
using monthsheet::MakeUpQueryText;
using monthsheet::MonthlyQueryText;

// Both texts are compared whole, so a lost blank between two joined pieces fails here. The date
// quote wraps only the two dates, while employee numbers keep apostrophes whichever quote is
// passed.
TEST(MonthlyQueryText, JoinsItsPiecesWithTheirBlanksOnEitherDateQuote) {
  const Date begin = Date::FromYmd(2024, 5, 1), end = Date::FromYmd(2024, 5, 31);
  EXPECT_EQ(MonthlyQueryText("EmpID,[X]  AS C", "dimAttenResult", {"0012", "0031"}, begin, end, "'"),
            "select WkDate,EmpID,[X]  AS C,HoliOTName  from dimAttenResult where  EmpID in "
            "('','0012','0031')  AND (WkDate between '2024-05-01' and '2024-05-31') ORDER BY "
            "EmpID, WkDate");
  // With no employees the list still holds one literal, which keeps the IN clause well formed.
  EXPECT_EQ(MonthlyQueryText("EmpID", "AttenResult", {}, begin, end, "#"),
            "select WkDate,EmpID,HoliOTName  from AttenResult where  EmpID in ('')  AND (WkDate "
            "between #2024-05-01# and #2024-05-31#) ORDER BY EmpID, WkDate");
  // An apostrophe inside the number is doubled, so O'Brien becomes 'O''Brien'. Undoubled, it would
  // end the literal after the O.
  EXPECT_NE(MonthlyQueryText("EmpID", "T", {"O'Brien"}, begin, end, "'").find("('','O''Brien')"),
            std::string::npos)
      << "an employee number stays one string literal";
}

TEST(MonthlyQueryText, TheMakeUpQueryNamesTheEmployeeAndTheDay) {
  EXPECT_EQ(MakeUpQueryText("0012", Date::FromYmd(2024, 5, 4), "'"),
            " Select WorkDate,RestDate From Ex_Rest Where EmpID='0012' And WorkDate='2024-05-04'");
  EXPECT_EQ(MakeUpQueryText("a'b", Date::FromYmd(2024, 5, 4), "#"),
            " Select WorkDate,RestDate From Ex_Rest Where EmpID='a''b' And WorkDate=#2024-05-04#");
}

class MakeUpDayTest : public MonthlyTest {};

TEST_F(MakeUpDayTest, FindsTheFirstRowOfTheEmployeesDayOnly) {
  // Each employee has a row on the day the other lacks, so the two lookups expected to fail below
  // match on one condition only. A query that dropped either the employee or the day would find a
  // row there.
  MakeDatabase({}, {{"0012", Date::FromYmd(2024, 5, 4), Date::FromYmd(2024, 5, 10)},
                    {"0031", Date::FromYmd(2024, 5, 5), Date::FromYmd(2024, 5, 11)}});
  ado::Connection& cn = *common::Context().Connection;
  auto found = FindMakeUpDay(cn, "0012", Date::FromYmd(2024, 5, 4), "'");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->WorkDate, Date::FromYmd(2024, 5, 4));
  EXPECT_EQ(found->RestDate, Date::FromYmd(2024, 5, 10));
  EXPECT_FALSE(FindMakeUpDay(cn, "0012", Date::FromYmd(2024, 5, 5), "'"));
  EXPECT_FALSE(FindMakeUpDay(cn, "0031", Date::FromYmd(2024, 5, 4), "'"));
  // The lookup runs once per day without punches: the host's index serves it.
  Ref<ado::Recordset> plan = cn.Execute(
      "EXPLAIN QUERY PLAN" + MakeUpQueryText("0012", Date::FromYmd(2024, 5, 4), "'"));
  // SQLite describes each plan step in the detail column. The expected text shows the index
  // narrowing by WorkDate alone, which leaves EmpID to be compared on the rows found for that day.
  std::string steps;
  for (; !plan->Eof(); plan->MoveNext()) steps += plan->Fields("detail").ToString() + "\n";
  EXPECT_NE(steps.find("USING INDEX Ex_Rest_Lookup (WorkDate=?)"), std::string::npos) << steps;
}

}  // namespace
}  // namespace kq::testing
