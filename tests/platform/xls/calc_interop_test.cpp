// Formula results we save against LibreOffice's own calculation of the same file, and
// against what xlrd, which does not calculate, reads from ours.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "platform/workbook/calc/formula_results.h"
#include "platform/workbook/cell_block.h"
#include "platform/xls/codec.h"
#include "tests/platform/workbook/calc_cases.h"
#include "tests/platform/xls/interop_tools.h"

namespace kq::xls {
namespace {

using namespace testing;
using workbook::CellError;
using workbook::Formula;
using workbook::FormulaResult;

constexpr size_t kCalcSheet = 2;
constexpr int kFirstRow = 3;     // the cases' first row, after two rows inserted above them
constexpr int kCopyColumn = 4;   // a pasted copy of the cases, two columns right: D
constexpr int kCanaryColumn = 6; // NOW() in F1: LibreOffice's differs only if it calculated

// A cell as xlrd reports it: type and value as text.
struct XlrdCell {
  int type = 0;
  std::string value;
};
using XlrdSheet = std::map<std::pair<int, int>, XlrdCell>;  // by 0-based row and column

// The cells of sheet Calc, read by `script` (xlrd_values.py for .xls, xlsx_values.py for
// LibreOffice's .xlsx, whose .xls export does not keep text results).
XlrdSheet ReadCells(const char* script, const std::string& path) {
  auto r = RunCommand("PYTHONIOENCODING=utf-8 " + std::string(kPython) + " " + Quote(FixturePath(script)) +
                      " " + Quote(path) + " Calc");
  EXPECT_EQ(r.status, 0) << r.output;
  XlrdSheet cells;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int row, column;
    XlrdCell cell;
    fields >> row >> column >> cell.type;
    fields.ignore(1);
    std::getline(fields, cell.value);
    cells[{row, column}] = cell;
  }
  return cells;
}

// xlrd's view of a result: logicals as the numbers that LibreOffice saves them as.
std::string Normalised(const XlrdCell& c) {
  if (c.type == 4) return "number " + std::string(c.value == "1" ? "1" : "0");
  if (c.type == 2) {
    double v = std::stod(c.value);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.13g", v);
    return std::string("number ") + buf;
  }
  return std::to_string(c.type) + " " + c.value;
}

std::string Expected(const FormulaResult& r) {
  switch (r.index()) {
    case 0: return "1 \"\"";  // saved without a result: an empty text
    case 1: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.13g", std::get<double>(r));
      return std::string("number ") + buf;
    }
    case 2: {
      // As JSON: the cases' texts hold no quotes, backslashes or control characters.
      return "1 \"" + std::get<std::string>(r) + "\"";
    }
    case 3: return std::string("number ") + (std::get<bool>(r) ? "1" : "0");
    default: return "5 " + std::to_string(int(std::get<CellError>(r)));
  }
}

class CalcInterop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = TempFolder("calc");
    auto tools = RunCommand(std::string(kPython) + " -c 'import xlrd' && command -v soffice");
    if (tools.status != 0) {
      toolError_ = "xlrd (/usr/bin/python3) or soffice is missing: " + tools.output;
      return;
    }
    tools_ = true;
    book_ = std::make_unique<workbook::Workbook>();
    workbook::testing::FillCalcData(*book_);
    workbook::Worksheet& calc = book_->AddSheet("Calc");
    cases_ = workbook::testing::CalcCases();
    for (size_t i = 0; i < cases_.size(); ++i) calc.SetValue(int(i) + 1, 2, Formula{cases_[i].formula, {}});
    // Every reference moves: rows inserted among the data and above the formulas, and a copy
    // pasted to the right, whose relative references read other columns.
    book_->InsertRows(0, 9, 3);  // between the data and row 10
    book_->InsertRows(0, 1, 2);  // above everything
    book_->InsertRows(kCalcSheet, 1, kFirstRow - 1);
    workbook::CellBlock block =
        workbook::CopyBlock(calc, {kFirstRow, 2, kFirstRow + int(cases_.size()) - 1, 2});
    workbook::PasteBlock(block, book_->styles, *book_, calc, kFirstRow, kCopyColumn, false);
    calc.SetValue(1, kCanaryColumn, Formula{"=NOW()", {}});
    results_ = std::make_unique<workbook::FormulaResults>(workbook::CalculateFormulas(*book_));

    std::string ours = (dir_ / "ours.xls").string();
    SaveWorkbook(*book_, ours);
    std::filesystem::create_directories(dir_ / "lo");
    auto lo = SofficeConvert({ours}, "xlsx", dir_ / "lo");
    setupLog_ = lo.output;
    ours_ = ReadCells("xlrd_values.py", ours);
    libreOffice_ = ReadCells("xlsx_values.py", (dir_ / "lo" / "ours.xlsx").string());
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    book_.reset();
    results_.reset();
  }

  void SetUp() override { ASSERT_TRUE(tools_) << toolError_; }

  static const XlrdCell* Find(const XlrdSheet& sheet, int row, int column) {
    auto it = sheet.find({row - 1, column - 1});
    return it == sheet.end() ? nullptr : &it->second;
  }
  static std::string FormulaAt(int row, int column) {
    return std::get<Formula>(book_->Sheet(kCalcSheet).FindCell(row, column)->value).text;
  }

  static inline std::filesystem::path dir_;
  static inline bool tools_ = false;
  static inline std::string toolError_, setupLog_;
  static inline std::unique_ptr<workbook::Workbook> book_;
  static inline std::vector<workbook::testing::CalcCase> cases_;
  static inline std::unique_ptr<workbook::FormulaResults> results_;
  static inline XlrdSheet ours_, libreOffice_;
};

TEST_F(CalcInterop, XlrdReadsTheResultsWeCalculated) {
  for (int column : {2, kCopyColumn}) {
    for (size_t i = 0; i < cases_.size(); ++i) {
      int row = kFirstRow + int(i);
      const XlrdCell* cell = Find(ours_, row, column);
      ASSERT_NE(cell, nullptr) << FormulaAt(row, column);
      const FormulaResult* result = results_->Find(kCalcSheet, row, column);
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(Normalised(*cell), Expected(*result)) << FormulaAt(row, column);
    }
  }
  // The moved formulas still give the results of the table: the rows inserted moved the
  // data without coming inside it.
  for (size_t i = 0; i < cases_.size(); ++i) {
    const FormulaResult* result = results_->Find(kCalcSheet, kFirstRow + int(i), 2);
    if (std::string(cases_[i].formula).find("ROW(") != std::string::npos) continue;  // moved on
    EXPECT_EQ(Expected(*result), Expected(cases_[i].expected)) << FormulaAt(kFirstRow + int(i), 2);
  }
}

TEST_F(CalcInterop, LibreOfficeCalculatesTheSameResultsFromOurFile) {
  // It did calculate: its NOW() is later than the one we saved.
  const XlrdCell* ourNow = Find(ours_, 1, kCanaryColumn);
  const XlrdCell* theirNow = Find(libreOffice_, 1, kCanaryColumn);
  ASSERT_TRUE(ourNow && theirNow) << setupLog_;
  EXPECT_GT(std::stod(theirNow->value), std::stod(ourNow->value));
  int compared = 0;
  for (int column : {2, kCopyColumn}) {
    for (size_t i = 0; i < cases_.size(); ++i) {
      if (!cases_[i].libreOfficeAgrees) continue;
      int row = kFirstRow + int(i);
      const XlrdCell* ours = Find(ours_, row, column);
      const XlrdCell* theirs = Find(libreOffice_, row, column);
      ASSERT_TRUE(ours && theirs) << FormulaAt(row, column);
      EXPECT_EQ(Normalised(*ours), Normalised(*theirs)) << FormulaAt(row, column);
      ++compared;
    }
  }
  EXPECT_GE(compared, 200);
}

}  // namespace
}  // namespace kq::xls
