// The summary query's condition and text, joined exactly.
#include "tallysheet/summary_query.h"

#include <gtest/gtest.h>

namespace kq::tallysheet {
namespace {

TEST(SummaryQuery, TheAttenResultExampleReadsOnOneLineWithOneBlankAtTheEnd) {
  EXPECT_EQ(SummaryQueryText("[X]  AS C,[Y]  AS D", "AttenResult",
                             SummaryCondition({"0012", "0031"}, ""), "2024", "03"),
            "select [X]  AS C,[Y]  AS D  from AttenResult where EmpID in ('','0012','0031') "
            "And Yea='2024' And Mon='03' ");
}

TEST(SummaryQuery, ConditionOfEachMode) {
  const struct {
    std::vector<std::string> ids;
    const char* condition;
    const char* expected;
  } cases[] = {
      {{}, "", "EmpID in ('')"},
      {{"0012"}, "", "EmpID in ('','0012')"},
      {{"0012", "", "0031"}, "", "EmpID in ('','0012','','0031')"},
      // A number is data: its quotes are doubled.
      {{"O'Neil", "1') or ('1'='1"}, "", "EmpID in ('','O''Neil','1'') or (''1''=''1')"},
      // Condition mode: the condition as the command built it, numbers not used.
      {{"0012"}, "Dept='D1'", "Dept='D1'"},
      {{}, "Dept='D1' and WageType='A' ", "Dept='D1' and WageType='A' "},
      {{}, " and WageType='' ", " and WageType='' "},
  };
  for (const auto& c : cases) EXPECT_EQ(SummaryCondition(c.ids, c.condition), c.expected);
}

TEST(SummaryQuery, YearAndMonthAreTextLiterals) {
  EXPECT_EQ(SummaryQueryText("EmpID", "WageDetail", "Dept='D1'", "2020", "12"),
            "select EmpID  from WageDetail where Dept='D1' And Yea='2020' And Mon='12' ");
  // Not numbers from the dialog: quoted as data all the same.
  EXPECT_EQ(SummaryQueryText("EmpID", "T", "c", "20'24", "0'3"),
            "select EmpID  from T where c And Yea='20''24' And Mon='0''3' ");
}

// The count asked before the records: the same table and conditions, one number.
TEST(SummaryQuery, TheCountHasTheQuerysTableAndConditions) {
  EXPECT_EQ(SummaryCountText("WageDetail", "Dept='D1' and WageType='月薪' ", "2020", "12"),
            "select count(*) AS n  from WageDetail where Dept='D1' and WageType='月薪'  And "
            "Yea='2020' And Mon='12' ");
  EXPECT_EQ(SummaryCountText("T", "c", "20'24", "0'3"),
            "select count(*) AS n  from T where c And Yea='20''24' And Mon='0''3' ");
}

}  // namespace
}  // namespace kq::tallysheet
