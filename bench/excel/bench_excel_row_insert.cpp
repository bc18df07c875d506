// A summary report of 30,000 records: the model row is copied and inserted at itself one
// record at a time, pushing it and the totals below it down, and each new row receives
// its height, a running number and 14 values, through the automation members the engine
// calls. The model row holds a formula of its own row and the totals row sums the model
// row's column, so every insert also moves formulas. A second run inserts at one fixed row.
#include <string>

#include "bench_support.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/worksheet.h"
#include "platform/workbook/formula_lexer.h"

using namespace kq;
using kq::excel::EmptyClipboard;
using kq::workbook::BorderLine;
using kq::workbook::Cell;
using kq::workbook::CellStyle;
using kq::workbook::ColumnName;
using kq::workbook::HorizontalAlign;
using kq::workbook::StyleId;
using namespace kq::excel;

int main() {
  constexpr int kRecords = 30000, kBaseRow = 5, kColumns = 15;
  Ref<Application> app = Application::Create();
  Workbook book = app->Workbooks().Add();
  Worksheet sheet = book.ActiveSheet();
  workbook::Workbook& model = book.Model();
  CellStyle framed;
  framed.borders.left.line = framed.borders.right.line = BorderLine::Thin;
  framed.borders.bottom.line = BorderLine::Thin;
  StyleId framedId = model.styles.Intern(framed);
  for (int c = 1; c <= kColumns + 1; ++c) sheet.Model().SetStyle(kBaseRow, c, framedId);
  sheet.Model().SetValue(kBaseRow, kColumns + 1,
                         workbook::Formula{"=B" + std::to_string(kBaseRow) + "*2", {}});
  sheet.Rows(kBaseRow).SetRowHeight(18);
  sheet.Cells(kBaseRow + 2, 5).SetValue(Variant("=Sum(E4:E5)"));
  sheet.PageSetup().SetPrintTitleRows(Variant("$1:$4"));

  kq::bench::Stopwatch watch;
  int out = kBaseRow;
  for (int k = 0; k < kRecords; ++k, ++out) {
    std::string rows = std::to_string(out) + ":" + std::to_string(out);
    sheet.Rows(rows).Copy();
    sheet.Rows(rows).Insert(Variant(xlShiftDown));
    sheet.Rows(out).SetRowHeight(18);
    sheet.Cells(out, 1).SetValue(Variant(int32_t{k + 1}));
    for (int c = 2; c <= kColumns; ++c)
      sheet.Cells(out, c).SetValue(c % 3 ? Variant(1.5 * c) : Variant("0"));
  }
  sheet.Rows(out).Delete(Variant(xlShiftUp));
  double seconds = watch.Seconds();
  EmptyClipboard();
  kq::bench::Report("row insert (30,000 copied rows at the model row)", seconds, 0.2,
                    sheet.Model().CellCount());
  const Cell* sum = sheet.Model().FindCell(out + 1, 5);
  std::printf("  totals formula now: %s\n",
              sum ? std::get<workbook::Formula>(sum->value).text.c_str() : "(missing)");

  // The same number of inserts at one fixed row, so that every earlier row moves down each
  // time: the rows move as pointers, without their cells.
  Workbook second = app->Workbooks().Add();
  Worksheet fixed = second.ActiveSheet();
  StyleId framedThere = second.Model().styles.Intern(framed);
  for (int c = 1; c <= kColumns; ++c) fixed.Model().SetStyle(kBaseRow, c, framedThere);
  kq::bench::Stopwatch fixedWatch;
  for (int k = 0; k < kRecords; ++k) {
    fixed.Rows(kBaseRow).Copy();
    fixed.Rows(kBaseRow).Insert(Variant(xlShiftDown));
    fixed.Cells(kBaseRow, 1).SetValue(Variant(int32_t{k + 1}));
  }
  kq::bench::Report("row insert (30,000 copied rows at one fixed row, values only)",
                    fixedWatch.Seconds(), 0, fixed.Model().CellCount());
  app->Quit();
  return 0;
}
