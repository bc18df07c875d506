// The members in the order a monthly report uses them: expand a template's model rows into
// day rows, make the report sheet from the template, paste one block per employee, sum,
// set the print area and page breaks, and hand the workbook over.
#include "excel_fixture.h"

#include "platform/excel/constants.h"
#include "platform/excel/desktop.h"
#include "platform/excel/h_page_breaks.h"
#include "platform/excel/page_setup.h"

namespace kq::excel {
namespace {

// A small template with one model row per kind of day, told apart by fill and by height (15, 16,
// 17), so a day row copied from the wrong model shows in either check.
class ReportFlow : public ExcelTest {
 protected:
  // Rows: 1 title, 2 header, 3 column heads, 4 weekday model, 5 Saturday model, 6 Sunday
  // model, 7 totals, 8 end mark. Columns A..D.
  void SetUp() override {
    ExcelTest::SetUp();
    weekday.borders.bottom.line = workbook::BorderLine::Thin;
    saturday = weekday;
    saturday.fill = {1, 42, 65};
    sunday = weekday;
    sunday.fill = {1, 45, 65};
    sheet.Cells(1, 1).SetValue(Variant("考勤月报表"));
    sheet.Range("A1:D1").Merge();
    sheet.Cells(3, 1).SetValue(Variant("日期"));
    for (int c = 1; c <= 4; ++c) {
      model().SetStyle(4, c, Style(weekday));
      model().SetStyle(5, c, Style(saturday));
      model().SetStyle(6, c, Style(sunday));
    }
    // Only the weekday model holds a formula. Its references are relative, so a copy in row 7
    // reads B7 and C7.
    model().SetValue(4, 4, workbook::Formula{"=B4+C4", {}});
    sheet.Rows(4).SetRowHeight(15);
    sheet.Rows(5).SetRowHeight(16);
    sheet.Rows(6).SetRowHeight(17);
    // The end mark's row shows how many rows went in and out above it: row 8, plus 7 days, less 3
    // models, gives row 12.
    sheet.Cells(8, 1).SetValue(Variant("#END"));
    sheet.PageSetup().SetPaperSize(xlPaperA3);
    sheet.PageSetup().SetOrientation(xlLandscape);
  }
  workbook::CellStyle weekday, saturday, sunday;
};

TEST_F(ReportFlow, MonthlyReportFromTemplateToTheUser) {
  // Expansion: Monday 1 April to Sunday 7 April 2024.
  const int base = 4, days = 7;
  Date begin = Date::FromYmd(2024, 4, 1);
  for (int d = 1; d <= days; ++d) {
    Date t = begin.AddDays(d - 1);
    // Weekday() gives 7 for Saturday and 1 for Sunday. Each day inserted so far has pushed the
    // models down one row, hence d - 1: on 6 April (d = 6) the Saturday model is in row 5 + 5 =
    // 10.
    int modelRow = (t.Weekday() == 7 ? 5 : t.Weekday() == 1 ? 6 : 4) + d - 1;
    sheet.Rows(modelRow).Copy();
    // The insert lands on the weekday model's current row, so day rows stay in date order above
    // the three models. The new row brings the style, height and formula of the row just copied.
    sheet.Rows(base + d - 1).Insert(Variant(xlShiftDown));
    sheet.Cells(base + d - 1, 1).SetValue(Variant(t.Format("mm") + "月" + t.Format("dd") + "日"));
  }
  // The models now sit in rows 11 to 13. Each delete pulls the next one up into row 11, so the
  // same row number is deleted three times.
  for (int i = 0; i < 3; ++i) sheet.Rows(base + days).Delete(Variant(xlShiftUp));
  EmptyClipboard();
  const int blockHeight = 8 - 1 + days - 3;  // the end mark's row, less one
  ASSERT_EQ(sheet.Cells(blockHeight + 1, 1).Value().ToString(), "#END");
  EXPECT_EQ(StyleAt(9, 2), saturday) << "6 April is a Saturday";
  EXPECT_EQ(StyleAt(10, 2), sunday);
  EXPECT_EQ(StyleAt(4, 2), weekday);
  EXPECT_EQ(sheet.Rows(9).RowHeight().ToDouble(), 16);
  EXPECT_EQ(sheet.Cells(7, 4).Formula(), "=B7+C7");
  EXPECT_EQ(sheet.Cells(10, 1).Value().ToString(), "04月07日");

  // The report sheet.
  sheet.SetName("模版");
  // The copy goes in front of its source and becomes the active sheet, which is how the next line
  // gets hold of it. `sheet` still means the template, now second in the book.
  sheet.Copy(sheet);
  Worksheet report = book.ActiveSheet();
  report.SetName("考勤月报表");
  report.Rows("1:200").Delete(Variant(xlShiftUp));
  EXPECT_EQ(report.Model().CellCount(), 0u);

  std::vector<int> tops;
  for (int k = 0; k < 3; ++k) {
    int top = k * blockHeight + 1;
    sheet.Range("A1:$D" + std::to_string(blockHeight)).Copy();
    report.Paste(report.Range("A" + std::to_string(top)));
    tops.push_back(top);
    // The block is copied as cells A1:D11 and not as whole rows, so the row heights are set one by
    // one.
    for (int r = 1; r <= blockHeight; ++r)
      report.Rows(top + r - 1).SetRowHeight(sheet.Rows(r).RowHeight().ToDouble());
    report.Cells(top + 1, 2).SetValue(Variant("000" + std::to_string(k + 1)));
    // For the second block top is 12, so the days run from row 15 to row 21 and the sum goes into
    // row 22.
    int first = top + base - 1, last = first + days - 1;
    report.Cells(last + 1, 2).SetValue(
        Variant("=Sum($B" + std::to_string(first) + ":$B" + std::to_string(last) + ")"));
  }
  report.PageSetup().SetPrintArea(Variant("A1:$D" + std::to_string(3 * blockHeight - 1)));
  // The tops are 1, 12 and 23. The first leaves no break behind, since nothing lies above row 1,
  // and the model ends with breaks at 12 and 23 only.
  for (int top : tops) report.HPageBreaks().Add(report.Range("A" + std::to_string(top)));
  report.PageSetup().SetPaperSize(sheet.PageSetup().PaperSize());
  report.PageSetup().SetPrintQuality(sheet.PageSetup().PrintQuality());
  report.PageSetup().SetOrientation(sheet.PageSetup().Orientation());
  app->SetVisible(true);

  EXPECT_EQ(report.Index(), 1);
  EXPECT_EQ(sheet.Index(), 2);
  EXPECT_EQ(report.Cells(2 * blockHeight + 4 + 3, 4).Formula(), "=B" +
            std::to_string(2 * blockHeight + 7) + "+C" + std::to_string(2 * blockHeight + 7))
      << "the day formula moved with its block";
  EXPECT_EQ(report.Cells(blockHeight + 2, 2).Value().ToDouble(), 2) << "0002 became a number";
  EXPECT_EQ(report.Cells(blockHeight + 11, 2).Formula(), "=Sum($B15:$B21)");
  EXPECT_EQ(report.Model().mergedAreas,
            (std::vector<workbook::CellRange>{{1, 1, 1, 4}, {12, 1, 12, 4}, {23, 1, 23, 4}}));
  EXPECT_EQ(report.Model().rowBreaks, (std::vector<int>{12, 23}));
  EXPECT_EQ(report.PageSetup().PrintArea(), "$A$1:$D$32");
  EXPECT_EQ(report.PageSetup().PaperSize(), xlPaperA3);
  EXPECT_EQ(report.PageSetup().Orientation(), xlLandscape);
  EXPECT_EQ(report.Rows(blockHeight + 9).RowHeight().ToDouble(), 16);
  EXPECT_EQ(report.Cells(blockHeight + 10, 1).Value().ToString(), "04月07日");

  // The engine lets go; the user still has the report.
  Workbook handed = book;
  book = Workbook();
  sheet = Worksheet();
  report = Worksheet();
  ASSERT_EQ(excel::Desktop::Instance().Workbooks().size(), 1u);
  EXPECT_TRUE(excel::Desktop::Instance().Workbooks()[0] == handed);
  excel::Desktop::Instance().CloseAll();
  EXPECT_TRUE(handed.IsClosed());
}

}  // namespace
}  // namespace kq::excel
