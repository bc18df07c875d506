// Writes and reads back a workbook of 65,000 rows by 16 columns (numbers and short texts,
// a few styles) and prints the times, the peak memory and the file size.
// Usage: bench_xls [FILE]   (default: a file in the temporary folder)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/workbook/workbook.h"
#include "platform/xls/codec.h"

namespace {

// ru_maxrss is the highest resident size since the process started, counted in kilobytes on Linux,
// so each later reading includes the earlier stages and can never be lower.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kq::workbook;
  const int kRows = 65000, kColumns = 16;
  std::string path = argc > 1 ? argv[1]
                              : (std::filesystem::temp_directory_path() / "bench_xls.xls").string();
  auto start = std::chrono::steady_clock::now();
  auto book = std::make_unique<Workbook>();
  Worksheet& sheet = book->AddSheet("Bench");
  CellStyle bold;
  bold.font.weight = 700;
  CellStyle money;
  money.numberFormat = "#,##0.00";
  CellStyle boxed;
  boxed.borders.bottom.line = BorderLine::Thin;
  // Interned once here, so the cell loop passes only ids and does not look up a style for each
  // cell.
  StyleId styles[] = {0, book->styles.Intern(bold), book->styles.Intern(money), book->styles.Intern(boxed)};
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      // The style shifts by one column per row: row 1, column 1 takes index 2, the money style,
      // and row 2, column 1 takes index 3, the boxed one.
      StyleId style = styles[(r + c) % 4];
      // Odd columns hold numbers, even ones texts. The remainder limits the 520,000 text cells to
      // 5,000 different texts, so many repeat; row 1, column 2 gives "t9".
      if (c % 2) sheet.SetCell(r, c, Cell{r * 1.25 + c, style});
      else sheet.SetCell(r, c, Cell{"t" + std::to_string((r * 7 + c) % 5000), style});
    }
  double build = Seconds(start);
  double afterBuild = PeakMegabytes();

  start = std::chrono::steady_clock::now();
  kq::xls::SaveWorkbook(*book, path);
  double write = Seconds(start);
  double afterWrite = PeakMegabytes();
  // Frees the built model before loading, so the reading peak does not count two whole workbooks
  // alive at once.
  book.reset();

  start = std::chrono::steady_clock::now();
  auto back = kq::xls::LoadWorkbook(path);
  double read = Seconds(start);
  double afterRead = PeakMegabytes();

  // The count comes from the workbook read back, so a cell lost on the way shows against 65,000 x
  // 16 = 1,040,000.
  std::printf("cells            %d x %d = %zu\n", kRows, kColumns, back->Sheet(0).CellCount());
  std::printf("build model      %.3f s\n", build);
  std::printf("write            %.3f s  (target < 0.2 s)\n", write);
  std::printf("read             %.3f s  (target < 0.3 s)\n", read);
  std::printf("peak memory      %.1f MB after building, %.1f MB after writing, %.1f MB after reading"
              "  (target < 300 MB)\n",
              afterBuild, afterWrite, afterRead);
  std::printf("file size        %.2f MB (%ju bytes)\n", std::filesystem::file_size(path) / 1048576.0,
              uintmax_t(std::filesystem::file_size(path)));
  // Deletes only the default file, and only after its size is printed; a path given by the caller
  // is kept.
  if (argc <= 1) std::filesystem::remove(path);
  return 0;
}
