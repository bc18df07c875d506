// The formula calculation that every save runs, alone, on workbooks of the reports' shapes:
// a monthly report of 1,000 employee blocks (31 day rows and a totals row of sums each) and
// a summary of 30,000 rows (a formula in every row, sums under the columns). Prints the
// best time of five runs and what was calculated.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/workbook.h"

namespace {

using namespace kq::workbook;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of this process: on a busy machine closer to the work done than the wall.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string Col(int c) { return ColumnName(c); }

// Each block: a header row, 31 day rows of numbers and short texts, and a totals row with
// =Sum($X5:$X35) in the 40 day columns, as the monthly engine writes them.
void BuildMonthly(Workbook& book, int blocks) {
  Worksheet& s = book.AddSheet("Monthly");
  const int kFirstColumn = 5, kColumns = 40, kDays = 31;
  int row = 1;
  for (int b = 0; b < blocks; ++b) {
    s.SetValue(row, 1, "Employee " + std::to_string(b));
    ++row;
    int first = row;
    for (int d = 0; d < kDays; ++d, ++row) {
      s.SetValue(row, 1, double(d + 1));
      for (int c = kFirstColumn; c < kFirstColumn + kColumns; ++c) {
        if ((d + c) % 7 == 0) s.SetValue(row, c, std::string("Off"));
        else s.SetValue(row, c, (d * 3 + c) % 9 * 0.5);
      }
    }
    for (int c = kFirstColumn; c < kFirstColumn + kColumns; ++c) {
      std::string column = "$" + Col(c);
      s.SetValue(row, c, Formula{"=Sum(" + column + std::to_string(first) + ":" + column +
                                     std::to_string(row - 1) + ")", {}});
    }
    ++row;
  }
}

// 30,000 rows of 20 numbers with a row total, and sums under every column.
void BuildSummary(Workbook& book, int rows) {
  Worksheet& s = book.AddSheet("Summary");
  const int kBase = 5, kColumns = 20;
  for (int r = kBase; r < kBase + rows; ++r) {
    s.SetValue(r, 1, "P" + std::to_string(r));
    for (int c = 2; c < 2 + kColumns; ++c) s.SetValue(r, c, double((r * c) % 13));
    s.SetValue(r, 2 + kColumns, Formula{"=B" + std::to_string(r) + "+C" + std::to_string(r) + "-D" +
                                            std::to_string(r), {}});
  }
  int last = kBase + rows - 1;
  for (int c = 2; c <= 2 + kColumns; ++c)
    s.SetValue(last + 1, c, Formula{"=Sum(" + Col(c) + std::to_string(kBase) + ":" + Col(c) +
                                        std::to_string(last) + ")", {}});
}

void Measure(const char* name, const Workbook& book, double targetSeconds) {
  double best = 1e9, bestCpu = 1e9;
  size_t calculated = 0, left = 0;
  const int runs = std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 5;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    FormulaResults results = CalculateFormulas(book);
    best = std::min(best, Seconds(start));
    bestCpu = std::min(bestCpu, CpuSeconds() - cpu);
    calculated = results.calculated();
    left = results.leftOver();
  }
  std::printf("%s: %.3f s (%.3f s of processor time) to calculate %zu formulas (%zu left "
              "over); the whole engine run, calculation included, has %.2f s\n",
              name, best, bestCpu, calculated, left, targetSeconds);
}

}  // namespace

int main() {
  {
    Workbook book;
    BuildMonthly(book, 1000);
    Measure("monthly, 1,000 blocks", book, 0.25);
  }
  {
    Workbook book;
    BuildSummary(book, 30000);
    Measure("summary, 30,000 rows", book, 0.3);
  }
}
