// The report sheet, the rows and the sums of a summary, from a scanned template sheet and
// the rows of a real query.
#include <cstdio>
#include <string>

#include "tests/platform/workbook/feature_values.h"
#include "export/column_address.h"

#include "platform/ado/recordset.h"
#include "platform/excel/workbook.h"
#include "tallysheet/summary_report_sheet.h"
#include "tallysheet/summary_rows.h"
#include "tallysheet/summary_scan.h"
#include "template/engine_run.h"
#include "tests/tallysheet/summary_fixture.h"

namespace kq::tallysheet {
namespace {

class SummaryFill : public testing::SummaryTest {
 public:
  // The AttenResult rows 1..n: EmpID 0001.., X = n, Y = 2n.
  void AddRecords(int n) {
    Sql("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
        std::to_string(n) +
        ") INSERT INTO AttenResult SELECT printf('%04d', n), 'E' || n, n, 2 * n, 0, 0, '2024', "
        "'03' FROM k;");
  }
  // Saves and opens the template as the frame does, scans it, queries every row of the
  // period and writes the report sheet, the rows and the sums.
  void Report() {
    SaveTemplate();
    run = std::make_unique<common::EngineRun>(request, common::EngineEndings{1035, 1036, nullptr});
    run->OpenCopy();
    layout = ScanSummaryTemplate(run->TemplateSheet(), request).value();
    records = connection->Execute("select " + layout.SelectList +
                                  "  from AttenResult where Yea='2024' order by EmpID");
    report = MakeSummaryReportSheet(*run, layout, "考勤汇总表", records->RecordCount());
    written = WriteSummaryRows(report, layout, *records, *run);
    WriteSummarySums(report, layout, written);
  }
  std::string At(int row, int column) { return report.Cells(row, column).Formula(); }

  // Base row 5; a totals row at template row 7 summing E; end marks after column E, row 7.
  void TotalsTemplate() {
    Row(1, {"[标题]", nullptr, nullptr, nullptr, nullptr, "结束"});
    Row(2, {"序号", "工号", "P", "Q", "P+Q"});
    Row(5, {"行基准点", "[工号]", "[P]", "[Q]", "[P]+[Q]"});
    Row(6, {"小计"});
    Row(7, {"合计", nullptr, "{C}", nullptr, "{E}"});
    Row(8, {"结束"});
  }

  std::unique_ptr<common::EngineRun> run;
  SummaryLayout layout;
  Ref<ado::Recordset> records;
  excel::Worksheet report;
  Int16 written = 0;
};

TEST_F(SummaryFill, TwentyRecordsFromBaseRowFive) {
  TotalsTemplate();
  sheet.Rows(5).SetRowHeight(18.5);
  AddRecords(20);
  Report();
  EXPECT_EQ(written.value(), 20);
  for (int k = 1; k <= 20; ++k) {
    const int row = 4 + k;
    EXPECT_EQ(At(row, 1), std::to_string(k));
    char id[8];
    std::snprintf(id, sizeof id, "%04d", k);
    EXPECT_EQ(At(row, 2), id);  // the employee number "0001" stays a text
    EXPECT_EQ(At(row, 3), std::to_string(k));
    EXPECT_EQ(At(row, 4), std::to_string(2 * k));
    EXPECT_EQ(At(row, 5), std::to_string(3 * k));
    EXPECT_EQ(report.Rows(row).RowHeight().ToDouble(), 18.5);  // the model row's, exactly
  }
  EXPECT_EQ(At(25, 1), "小计");
  EXPECT_EQ(At(26, 1), "合计");
  EXPECT_EQ(At(26, 3), "=Sum(C5:C24)");
  EXPECT_EQ(At(26, 5), "=Sum(E5:E24)");
  EXPECT_EQ(At(27, 1), "");  // the model row is gone
  EXPECT_EQ(At(1, 1), "2024年03月考勤汇总");
  EXPECT_EQ(At(2, 5), "P+Q");
  EXPECT_EQ(progress->Max(), 21);
  EXPECT_EQ(progress->Value(), 20);
  EXPECT_TRUE(progress->Visible());
}

// The designer grouped the model row and gave its hours a rule: every data row has both.
TEST_F(SummaryFill, EveryDataRowKeepsTheModelRowsGroupAndRule) {
  TotalsTemplate();
  sheet.Rows(5).SetOutlineLevel(2);
  sheet.Model().conditionalFormats.push_back(workbook::testing::BoldWhere({{5, 3, 5, 3}}, "C5>D5"));
  AddRecords(20);
  Report();
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(report.Rows(row).OutlineLevel().ToInt32(), 2) << row;
  EXPECT_EQ(report.Rows(25).OutlineLevel().ToInt32(), 1) << "the subtotal row is not grouped";
  ASSERT_EQ(report.Model().conditionalFormats.size(), 1u);
  EXPECT_EQ(report.Model().conditionalFormats[0].areas, (std::vector<workbook::CellRange>{{5, 3, 24, 3}}));
  EXPECT_EQ(report.Model().conditionalFormats[0].rules[0].formula1, "C5>D5");
}

TEST_F(SummaryFill, OneRecordSumsTheBaseRowAlone) {
  TotalsTemplate();
  AddRecords(1);
  Report();
  EXPECT_EQ(written.value(), 1);
  EXPECT_EQ(At(5, 1), "1");
  EXPECT_EQ(At(6, 1), "小计");
  EXPECT_EQ(At(7, 5), "=Sum(E5:E5)");
}

TEST_F(SummaryFill, NullAndZeroAreWrittenAsZeroAndOtherValuesAsRead) {
  Row(1, {"序号", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "结束"});
  Row(2, {"行基准点", "[工号]", "[P]", "[Q]", "[迟到]", "[工时]", "[姓名]"});
  Row(3, {"结束"});
  Sql("INSERT INTO AttenResult VALUES ('A1', '张三', NULL, 0, 0, 7.5, '2024', '03'),"
      " ('A2', NULL, -1.25, 0.0, 12, NULL, '2024', '03');");
  Report();
  ASSERT_EQ(written.value(), 2);
  const char* const expected[2][6] = {{"A1", "0", "0", "0", "7.5", "张三"},
                                      {"A2", "-1.25", "0", "12", "0", "0"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(At(2 + r, 2 + c), expected[r][c]) << r << "," << c;
}

TEST_F(SummaryFill, EightyColumnsTakeEveryWidthButTheLayoutReachesColumnBROnly) {
  Row(1, {"[标题]"});
  Row(2, {"行基准点"});
  for (int c = 2; c <= 80; ++c) {
    sheet.Cells(2, c).SetValue(Variant("[P]"));
    sheet.Cells(3, c).SetValue(Variant("{" + common::ColumnLetter(static_cast<int16_t>(c)) + "}"));
    sheet.Columns(c).SetColumnWidth(c % 2 ? 6 : 11);
  }
  sheet.Cells(1, 81).SetValue(Variant("结束"));
  Row(4, {"结束"});
  AddRecords(3);
  Report();
  for (int c = 2; c <= 80; ++c)
    EXPECT_EQ(report.Columns(c).ColumnWidth().ToDouble(), c % 2 ? 6 : 11) << c;
  // The values reach every field's column; the pasted layout (its sums) stops at BR (70).
  EXPECT_EQ(At(4, 80), "3");
  EXPECT_EQ(At(5, 70), "=Sum(BR2:BR4)");
  EXPECT_EQ(At(5, 71), "=Sum(BS2:BS4)");  // written by the sums, not pasted
}

TEST_F(SummaryFill, ASumInTheHeaderKeepsItsPlace) {
  Row(1, {"{C}", nullptr, nullptr, "结束"});
  Row(2, {"行基准点", "[P]", "[Q]"});
  Row(3, {"合计", nullptr, "{C}"});
  Row(4, {"结束"});
  AddRecords(4);
  Report();
  EXPECT_EQ(At(1, 1), "=Sum(C2:C5)");
  EXPECT_EQ(At(6, 3), "=Sum(C2:C5)");
  EXPECT_EQ(At(5, 3), "8");  // the last record keeps its value
}

TEST_F(SummaryFill, TheReportSheetStandsInFrontOfTheRenamedTemplateSheet) {
  TotalsTemplate();
  AddRecords(2);
  Report();
  excel::Worksheet& templateSheet = run->TemplateSheet();
  EXPECT_EQ(report.Name(), "考勤汇总表");
  EXPECT_EQ(templateSheet.Name(), "模版");
  EXPECT_EQ(report.Index() + 1, templateSheet.Index());
  EXPECT_EQ(run->Workbook().ActiveSheet(), report);
  // The template sheet keeps what the scan left: marks and data placeholders cleared.
  EXPECT_EQ(templateSheet.Cells(5, 1).Formula(), "");
  EXPECT_EQ(templateSheet.Cells(5, 3).Formula(), "");
  EXPECT_EQ(templateSheet.Cells(7, 5).Formula(), "{E}");
}

TEST_F(SummaryFill, RowsAfterTheTwoHundredthAreClearedFromTheReportSheet) {
  TotalsTemplate();
  sheet.Cells(150, 2).SetValue(Variant("旧"));
  AddRecords(2);
  Report();
  EXPECT_EQ(At(150, 2), "");
}

}  // namespace
}  // namespace kq::tallysheet
