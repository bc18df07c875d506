// The grid follows the workbook's file format: 65,536 rows and 256 columns (IV) in .xls,
// 1,048,576 rows and 16,384 columns (XFD) in .xlsx. openpyxl reads what the .xlsx side writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "excel_fixture.h"
#include "platform/excel/workbooks.h"
#include "tests/platform/xls/interop_tools.h"

namespace kq::excel {
namespace {

namespace fs = std::filesystem;
namespace t = xls::testing;

// Asks the interpreter itself: the import exits with status 0 only when the module can be loaded.
// Tests skip their openpyxl part otherwise.
bool HaveOpenpyxl() { return t::RunCommand(std::string(t::kPython) + " -c 'import openpyxl'").status == 0; }

// Runs `script` with `file` as sys.argv[1]. Both are quoted for the shell, so a script may span
// lines and contain quotes of its own.
t::CommandResult Openpyxl(const std::string& script, const fs::path& file) {
  return t::RunCommand(std::string(t::kPython) + " -c " + t::Quote(script) + " " + t::Quote(file.string()));
}

class Limits : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    dir = t::TempFolder(std::string("limits_") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    ExcelTest::TearDown();
    fs::remove_all(dir);
  }
  // The fixture's book as an .xlsx workbook, or left .xls.
  void MakeFormat(bool xlsx) {
    // Nothing is done for .xls because a new workbook already has that format.
    if (xlsx) book.SaveAs((dir / "book.xlsx").string());
  }
  // A new application and book, for the next case of a table.
  void Fresh() {
    // Deletes the folder and replaces `app`, `book` and `sheet`. Files, cells and references from
    // the previous case are gone, so a case must call MakeFormat again afterwards.
    TearDown();
    SetUp();
  }
  fs::path dir;
};

TEST_F(Limits, EachFormatHasItsOwnGrid) {
  struct Case {
    bool xlsx;
    int rows, columns;
    // The letters are the column number in base 26 with A as 1: IV is 9*26 + 22 = 256, and XFD is
    // 24*676 + 6*26 + 4 = 16384.
    const char* lastColumn;
  } cases[] = {{false, 65536, 256, "IV"}, {true, 1048576, 16384, "XFD"}};
  for (const Case& c : cases) {
    Fresh();
    MakeFormat(c.xlsx);
    const std::string which = c.xlsx ? ".xlsx" : ".xls";
    // The last cell, and one past it either way.
    sheet.Cells(c.rows, c.columns).SetValue(Variant(7.0));
    // FindCell returns null for a cell that was never written, so this dereference relies on the
    // SetValue just above.
    EXPECT_EQ(model().FindCell(c.rows, c.columns)->value, workbook::CellValue(7.0)) << which;
    // Asking for the cell is enough to raise the error; no value has to be written. The message
    // must name the row and column limits of the current format, not fixed ones.
    const RuntimeError pastRow = RaisedError([&] { sheet.Cells(c.rows + 1, 1); });
    EXPECT_EQ(pastRow.number(), 1004) << which;
    EXPECT_NE(pastRow.description().find("rows are 1 to " + std::to_string(c.rows)), std::string::npos)
        << pastRow.description();
    EXPECT_NE(pastRow.description().find(std::string("(A to ") + c.lastColumn + ")"), std::string::npos)
        << pastRow.description();
    EXPECT_EQ(ErrorOf([&] { sheet.Cells(1, c.columns + 1); }), 1004) << which;
    EXPECT_EQ(ErrorOf([&] { sheet.Cells(0, 1); }), 1004) << which;
    // Whole rows and columns span the grid.
    EXPECT_EQ(sheet.Rows(5).ColumnsCount(), c.columns) << which;
    EXPECT_EQ(sheet.Columns(2).RowsCount(), c.rows) << which;
    EXPECT_EQ(sheet.Range("A:A").RowsCount(), c.rows) << which;
    EXPECT_EQ(sheet.Rows("3:4").ColumnsCount(), c.columns) << which;
    EXPECT_EQ(sheet.Rows().RowsCount(), c.rows) << which;
    EXPECT_TRUE(sheet.Range("2:2").IsEntireRows()) << which;
    EXPECT_TRUE(sheet.Range("B:C").IsEntireColumns()) << which;
    EXPECT_EQ(sheet.Range("B:C").Address(), "$B:$C") << which;
    EXPECT_EQ(sheet.Rows(7).Address(), "$7:$7") << which;
    EXPECT_EQ(sheet.Cells(3, 3).EntireRow().ColumnsCount(), c.columns) << which;
    EXPECT_EQ(sheet.Cells(3, 3).EntireColumn().RowsCount(), c.rows) << which;
  }
}

TEST_F(Limits, AddressesPastIvAreCellsOnlyInXlsx) {
  // .xls: "XFD1" names no cell, as "IW1" never did.
  const RuntimeError e = RaisedError([&] { sheet.Range("XFD1"); });
  EXPECT_EQ(e.number(), 1004);
  EXPECT_NE(e.description().find("rows 1 to 65536 and columns A to IV"), std::string::npos) << e.description();
  EXPECT_EQ(ErrorOf([&] { sheet.Range("A65537"); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Rows("70000"); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Columns("IW"); }), 1004);

  // From here on the same sheet accepts what it has just refused, and the limit moves to XFE
  // (column 16385) and row 1048577.
  MakeFormat(true);
  EXPECT_EQ(sheet.Range("XFD1048576").Column(), 16384);
  EXPECT_EQ(sheet.Range("XFD1048576").Row(), 1048576);
  EXPECT_EQ(sheet.Range("$IW$70000").Address(), "$IW$70000");
  EXPECT_EQ(sheet.Rows("70000:70001").RowsCount(), 2);
  EXPECT_EQ(sheet.Columns("XFD").Column(), 16384);
  EXPECT_EQ(ErrorOf([&] { sheet.Range("XFE1"); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Range("A1048577"); }), 1004);
}

TEST_F(Limits, FormulasReachTheirFormatsGrid) {
  // In .xls a formula past IV cannot be saved: the cell refuses it as it is written.
  const RuntimeError xls = RaisedError([&] { sheet.Cells(1, 1).SetValue(Variant("=IW1+1")); });
  EXPECT_EQ(xls.number(), 1004);
  EXPECT_NE(xls.description().find("IW1"), std::string::npos) << xls.description();
  // The refusal must come before the cell is created, so a null result shows that not even an
  // empty cell was left behind.
  EXPECT_FALSE(model().FindCell(1, 1)) << "nothing written";

  MakeFormat(true);
  // The values are chosen so that each formula has its own result: A1 is 5+1 = 6, D1 sums 4 and 6
  // in column B to 10, and C1 finds only the 4 in its two rows.
  sheet.Cells(2, 16384).SetValue(Variant(5.0));
  sheet.Cells(1, 1).SetValue(Variant("=XFD2+1"));
  sheet.Cells(70000, 2).SetValue(Variant(4.0));
  sheet.Cells(3, 2).SetValue(Variant(6.0));
  sheet.Cells(1, 4).SetValue(Variant("=SUM(B:B)"));
  sheet.Cells(1, 3).SetValue(Variant("=SUM(69999:70000)"));
  // Rows inserted above move the references with them, past the .xls grid.
  sheet.Rows(2).Insert();
  EXPECT_EQ(sheet.Cells(1, 1).Formula(), "=XFD3+1");
  EXPECT_EQ(sheet.Cells(1, 3).Formula(), "=SUM(70000:70001)");
  book.Save();
  // The skip comes after the in-memory checks, so those run even without openpyxl.
  if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  // The file is loaded twice because openpyxl gives either formulas or, with data_only, the
  // results stored in the file. It does not calculate, so 6, 10 and 4 must have been written by
  // Save.
  const auto r = Openpyxl(R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
vs = openpyxl.load_workbook(sys.argv[1], data_only=True).active
print(ws["A1"].value, vs["A1"].value, ws["D1"].value, vs["D1"].value, ws["C1"].value, vs["C1"].value)
)py", dir / "book.xlsx");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "=XFD3+1 6 =SUM(B:B) 10 =SUM(70000:70001) 4\n");
}

// A cell at the far corner of .xlsx, written and read back by openpyxl; and a file of
// openpyxl's with cells past row 65,536 read, saved and read again, whole.
TEST_F(Limits, XlsxKeepsWhatLiesPastTheXlsGrid) {
  if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  MakeFormat(true);
  sheet.Cells(1048576, 16384).SetValue(Variant("corner"));
  // This area lies past the .xls grid in both directions: IW is column 257 and row 70000 is beyond
  // 65536.
  sheet.Range("IW70000:IX70001").Merge();
  book.Save();
  auto r = Openpyxl(R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws["XFD1048576"].value, ws.max_row, ws.max_column, [str(m) for m in ws.merged_cells.ranges])
)py", dir / "book.xlsx");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "corner 1048576 16384 ['IW70000:IX70001']\n");

  const fs::path theirs = dir / "theirs.xlsx";
  // The rows lie on both sides of the .xls limit, and column 300 is past IV. openpyxl stores B1 as
  // a formula without a result.
  r = Openpyxl(R"py(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for row in (1, 65536, 65537, 100000):
    ws.cell(row=row, column=1, value=row)
ws.cell(row=2, column=300, value="wide")
ws["B1"] = "=SUM(A:A)"
wb.save(sys.argv[1])
)py", theirs);
  ASSERT_EQ(r.status, 0) << r.output;
  Workbook opened = app->Workbooks().Open(theirs.string());
  EXPECT_TRUE(opened.Model().droppedOnOpen.empty()) << ::testing::PrintToString(opened.Model().droppedOnOpen);
  Worksheet data = opened.ActiveSheet();
  EXPECT_EQ(data.Cells(100000, 1).Value().ToDouble(), 100000);
  EXPECT_EQ(data.Cells(2, 300).Value().ToString(), "wide");
  const fs::path again = dir / "again.xlsx";
  opened.SaveAs(again.string());
  r = Openpyxl(R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], data_only=True)["Data"]
print([ws.cell(row=r, column=1).value for r in (1, 65536, 65537, 100000)], ws.cell(row=2, column=300).value, ws["B1"].value)
)py", again);
  ASSERT_EQ(r.status, 0) << r.output;
  // The last number is 1 + 65536 + 65537 + 100000 = 231074. As openpyxl stored no result for B1,
  // it has to be calculated between opening the file and saving it again.
  EXPECT_EQ(r.output, "[1, 65536, 65537, 100000] wide 231074\n");
}

TEST_F(Limits, SaveAsXlsRefusesWhatXlsCannotHold) {
  // Each entry breaks a single limit, and `named` is the text the error must contain to point at
  // the culprit. The lambdas reach `sheet` through the fixture when they are called, so they act
  // on the sheet that Fresh has just made, not on the one present when the table was built.
  struct Case {
    const char* what;
    std::function<void()> add;
    const char* named;
  } cases[] = {
      {"a cell past row 65536", [&] { sheet.Cells(65537, 1).SetValue(Variant(1.0)); }, "cell A65537"},
      {"a cell past IV", [&] { sheet.Cells(3, 257).SetValue(Variant(1.0)); }, "cell IW3"},
      {"a merged area past IV", [&] { sheet.Range("IU2:IW2").Merge(); }, "the merged area IU2:IW2"},
      {"a break past row 65536", [&] { sheet.HPageBreaks().Add(sheet.Range("A70000")); }, "a manual break at row 70000"},
      {"a formula past IV", [&] { sheet.Cells(4, 1).SetValue(Variant("=IW4*2")); }, "IW4"},
  };
  for (const Case& c : cases) {
    Fresh();
    MakeFormat(true);
    sheet.Cells(1, 1).SetValue(Variant("kept"));
    c.add();
    const fs::path target = dir / "book.xls";
    const RuntimeError e = RaisedError([&] { book.SaveAs(target.string()); });
    EXPECT_EQ(e.number(), 1004) << c.what;
    EXPECT_NE(e.description().find(c.named), std::string::npos) << c.what << ": " << e.description();
    EXPECT_FALSE(fs::exists(target)) << c.what << ": nothing written";
    EXPECT_EQ(book.Name(), "book.xlsx") << c.what << ": still the .xlsx workbook";
    // The full .xlsx row count shows that a refused SaveAs does not leave the open workbook with
    // the smaller grid.
    EXPECT_EQ(sheet.Rows().RowsCount(), 1048576) << c.what;
  }
  // What fits goes, and the workbook then has the .xls grid.
  Fresh();
  MakeFormat(true);
  // Row 65536, column 256 is the very last .xls cell, so this checks that the limit itself is
  // still accepted.
  sheet.Cells(65536, 256).SetValue(Variant(2.0));
  book.SaveAs((dir / "fits.xls").string());
  EXPECT_EQ(sheet.Rows().RowsCount(), 65536);
  EXPECT_EQ(ErrorOf([&] { sheet.Cells(65537, 1); }), 1004);
  Workbook reopened = app->Workbooks().Open((dir / "fits.xls").string());
  EXPECT_EQ(reopened.ActiveSheet().Cells(65536, 256).Value().ToDouble(), 2.0);
}

}  // namespace
}  // namespace kq::excel
