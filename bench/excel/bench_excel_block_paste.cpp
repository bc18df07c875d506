// A monthly report of 1000 employees: a 40-row by 20-column styled block is copied and
// pasted 1000 times one below the other, and each pasted block receives 31 x 15 day
// values and 10 sum formulas, all through the automation members the engine calls.
#include <string>

#include "bench_support.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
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
  constexpr int kBlockRows = 40, kBlockColumns = 20, kBlocks = 1000;
  // Day rows run from 5 to 35 of a block, the totals row is 36 and rows 37 to 40 stay framed but
  // empty. The 15 day columns are B to P.
  constexpr int kBaseRow = 5, kDays = 31, kDayColumns = 15;
  Ref<Application> app = Application::Create();
  Workbook book = app->Workbooks().Add();
  // The template has a sheet of its own, so pasting never overwrites the block being copied. This
  // needs the new workbook to start with at least two sheets.
  Worksheet tpl = book.Worksheets(1);
  Worksheet report = book.Worksheets(2);

  // The template block: framed cells, a bold heading merged across, a shaded totals row.
  workbook::Workbook& model = book.Model();
  CellStyle framed;
  framed.borders.left.line = framed.borders.right.line = BorderLine::Thin;
  framed.borders.top.line = framed.borders.bottom.line = BorderLine::Thin;
  CellStyle heading = framed;
  heading.font.weight = 700;
  heading.alignment.horizontal = HorizontalAlign::Centre;
  CellStyle totals = framed;
  totals.fill.pattern = 1;
  totals.fill.foreground = 22;
  totals.numberFormat = "0.00";
  // The ids refer to this workbook's style table, so the 800 template cells share three entries.
  StyleId framedId = model.styles.Intern(framed), headingId = model.styles.Intern(heading),
          totalsId = model.styles.Intern(totals);
  for (int r = 1; r <= kBlockRows; ++r)
    for (int c = 1; c <= kBlockColumns; ++c)
      tpl.Model().SetStyle(r, c, r <= 2 ? headingId : r == kBaseRow + kDays ? totalsId : framedId);
  tpl.Model().SetValue(1, 1, std::string("考勤月报表"));
  tpl.Model().mergedAreas.push_back({1, 1, 1, kBlockColumns});
  for (int d = 0; d < kDays; ++d)
    tpl.Model().SetValue(kBaseRow + d, 1, std::string("05月") + std::to_string(d + 1) + "日");

  kq::bench::Stopwatch watch;
  for (int k = 0; k < kBlocks; ++k) {
    // Blocks 0, 4, 8 and so on begin with an empty clipboard. No paste depends on earlier
    // contents, because every block copies the template again on the way.
    if (k % 4 == 0) EmptyClipboard();
    // Blocks follow each other without a gap: block 2 starts at row 81.
    int top = k * kBlockRows + 1;
    tpl.Range("A1:$T" + std::to_string(kBlockRows)).Copy();
    // Only the top left cell is named as the target; the size comes from the copied block.
    report.Paste(report.Range("A" + std::to_string(top)));
    for (int d = 0; d < kDays; ++d)
      for (int c = 0; c < kDayColumns; ++c) {
        // kBaseRow counts from 1 within the block, hence the minus 1: in block 2 the last day (d =
        // 30) lands in row 81 + 4 + 30 = 115.
        int row = top + kBaseRow - 1 + d;
        // Columns B to G receive clock times as text, in on and off pairs; H to P receive numbers
        // cycling through 0, 0.5, 1 and 1.5.
        if (c < 6)
          report.Cells(row, 2 + c).SetValue(Variant(std::string(c % 2 ? "18:02" : "08:01")));
        else
          report.Cells(row, 2 + c).SetValue(Variant(0.5 * (d % 4)));
      }
    // The sums must span exactly the day rows just filled. Block 2 gives rows 85 to 115, so its
    // formulas go in row 116, the first being =Sum($H85:$H115).
    int first = top + kBaseRow - 1, last = first + kDays - 1;
    for (int f = 0; f < 10; ++f) {
      std::string col = "$" + ColumnName(8 + f);
      report.Cells(last + 1, 8 + f)
          .SetValue(Variant("=Sum(" + col + std::to_string(first) + ":" + col +
                            std::to_string(last) + ")"));
    }
  }
  double seconds = watch.Seconds();
  // The target of 0.1 s is only printed; missing it does not change the exit code.
  kq::bench::Report("block paste (40x20 block, 31x15 values + 10 formulas each)", seconds, 0.1,
                    report.Model().CellCount());
  std::printf("  report rows used: %d\n", report.Model().UsedRange()->lastRow);
  app->Quit();
  return 0;
}
