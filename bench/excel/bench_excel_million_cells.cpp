// How much a large sheet costs: a million cells of a report's mix (numbers, short texts,
// formatted blanks and sum formulas) stored in one sheet, then the sheet copied as the
// engines copy their template sheet.
#include <string>

#include "bench_support.h"
#include "platform/workbook/workbook.h"

using namespace kq::workbook;

int main() {
  constexpr int kRows = 50000, kColumns = 20;  // 1,000,000 cells
  Workbook book;
  Worksheet& sheet = book.AddSheet("Report");
  CellStyle framed;
  framed.borders.bottom.line = BorderLine::Thin;
  StyleId style = book.styles.Intern(framed);
  const std::string names[] = {"张三", "李四", "王五", "08:01", "18:02", "事假"};
  kq::bench::Stopwatch watch;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      CellValue value;
      switch ((r * kColumns + c) % 10) {
        case 0: case 1: case 2: case 3: value = 0.5 * c; break;
        case 4: case 5: case 6: value = names[(r + c) % 6]; break;
        case 7: case 8: break;  // formatted blank
        default: value = Formula{"=SUM(B" + std::to_string(r) + ":G" + std::to_string(r) + ")", {}};
      }
      sheet.SetCell(r, c, Cell{std::move(value), style});
    }
  }
  double fill = watch.Seconds();
  kq::bench::Report("one million cells stored", fill, 0, sheet.CellCount());
  kq::bench::Stopwatch copyWatch;
  Worksheet copy(sheet);
  std::printf("  sheet copied in %.3f s, %zu cells; peak memory now %.1f MB\n", copyWatch.Seconds(),
              copy.CellCount(), kq::bench::PeakMegabytes());
  return 0;
}
