// ExportSummaryReport from the request to the workbook handed to the user: templates saved as
// .xls in the Model folder, the spreadsheet application reached through CreateObject, the
// rows of a real database, and the boxes answered by the headless toolkit.
#include <filesystem>
#include <fstream>

#include "platform/excel/constants.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/range.h"
#include "platform/xls/codec.h"
#include "tallysheet/summary_engine.h"
#include "tests/tallysheet/summary_fixture.h"

namespace kq::tallysheet {
namespace {

namespace fsys = std::filesystem;

class ExportSummary : public testing::SummaryTest {
 public:
  // n employees 0001.. of AttenResult in March 2024 (X = k, Y = 2k), one more in April.
  void AddEmployees(int n) {
    Sql("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
        std::to_string(n) +
        ") INSERT INTO AttenResult SELECT printf('%04d', n), 'E' || n, n, 2 * n, NULL, 0, "
        "'2024', '03' FROM k; INSERT INTO AttenResult VALUES ('0001', 'E1', 99, 99, 0, 0, "
        "'2024', '04');");
    for (int k = 1; k <= n; ++k) {
      char id[8];
      std::snprintf(id, sizeof id, "%04d", k);
      request.EmployeeIds.push_back(id);
    }
  }
  // Header, base row 5 with the running number and four values, a totals row at row 7
  // summing C and E; print titles 1:4, A3 landscape.
  void TotalsTemplate() {
    Row(1, {"[标题]", nullptr, nullptr, nullptr, nullptr, "结束"});
    Row(2, {"序号", "工号", "P", "Q", "P+Q"});
    Row(5, {"行基准点", "[工号]", "[P]", "[Q]", "[P]+[Q]"});
    Row(7, {"合计", nullptr, "{C}", nullptr, "{E}"});
    Row(8, {"结束"});
    sheet.PageSetup().SetPrintTitleRows(Variant("1:4"));
    sheet.PageSetup().SetPaperSize(excel::xlPaperA3);
    sheet.PageSetup().SetOrientation(excel::xlLandscape);
  }
  Int16 Export() {
    SaveTemplate();
    templateBytes = Bytes(request.TemplatePath);
    boxes.toolkit->ClearRecord();
    return ExportSummaryReport(request);
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The report handed to the user: the one workbook of the one visible application.
  excel::Workbook Handed() {
    const std::vector<excel::Workbook> books = excel::Desktop::Instance().Workbooks();
    if (books.size() != 1) throw std::runtime_error("no single workbook handed over");
    return books.front();
  }
  static std::string At(const excel::Worksheet& s, int row, int column) {
    return s.Cells(row, column).Formula();
  }
  // What the run left: no application at all, and nothing of the user's template changed.
  void ExpectNoApplicationAndTheTemplateUnchanged() {
    EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
    EXPECT_EQ(Bytes(request.TemplatePath), templateBytes);
  }
  const ui::ShownBox& OnlyBox() {
    if (boxes.toolkit->Shown().size() != 1) throw std::runtime_error(BoxList());
    return boxes.toolkit->Shown().front();
  }
  std::string BoxList() {
    std::string all = "boxes:";
    for (const std::string& b : boxes.Boxes()) all += "\n" + b;
    return all;
  }
  std::string templateBytes;
};

TEST_F(ExportSummary, TwentyRecordsAreHandedOverNumberedWithSumsTitleAndPageSetup) {
  TotalsTemplate();
  AddEmployees(20);
  ASSERT_EQ(Export(), 20) << BoxList();
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
  EXPECT_EQ(request.LastErrorText, "");
  excel::Workbook book = Handed();
  EXPECT_TRUE(excel::Desktop::Instance().Applications().front()->Visible());
  EXPECT_EQ(book.FullName(), request.OutputPath);
  excel::Worksheet report = book.Worksheets(1);
  EXPECT_EQ(report.Name(), "考勤汇总表");
  EXPECT_EQ(book.Worksheets(2).Name(), "模版");
  EXPECT_EQ(At(report, 1, 1), "2024年03月考勤汇总");
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(At(report, 4 + k, 1), std::to_string(k));
    EXPECT_EQ(At(report, 4 + k, 3), std::to_string(k));  // March only
    EXPECT_EQ(At(report, 4 + k, 5), std::to_string(3 * k));
  }
  EXPECT_EQ(At(report, 26, 1), "合计");
  EXPECT_EQ(At(report, 26, 3), "=Sum(C5:C24)");
  EXPECT_EQ(At(report, 26, 5), "=Sum(E5:E24)");
  EXPECT_EQ(report.PageSetup().PrintTitleRows(), "$1:$4");
  EXPECT_EQ(report.PageSetup().PaperSize(), excel::xlPaperA3);
  EXPECT_EQ(report.PageSetup().Orientation(), excel::xlLandscape);
  EXPECT_FALSE(progress->Visible());
  EXPECT_EQ(progress->Value(), 20);
  EXPECT_FALSE(excel::Clipboard::Instance().HoldsCells());
  // Saved before it is handed over: the file holds the report, and Model is untouched.
  const auto saved = xls::LoadWorkbook(request.OutputPath);
  ASSERT_GE(saved->SheetCount(), 2u);
  EXPECT_EQ(saved->Sheet(0).name(), report.Name());
  EXPECT_EQ(Bytes(request.TemplatePath), templateBytes);
}

TEST_F(ExportSummary, OnlyTheChosenEmployeesOfThePeriodAreReported) {
  // The example: [P] and [Q] in columns C and D, two employees, March 2024.
  Row(1, {"序号", nullptr, "P", "Q", "结束"});
  Row(2, {"行基准点", nullptr, "[P]", "[Q]"});
  Row(3, {"结束"});
  AddEmployees(40);
  request.EmployeeIds = {"0012", "0031"};
  ASSERT_EQ(Export(), 2) << BoxList();
  excel::Worksheet report = Handed().Worksheets(1);
  EXPECT_EQ(At(report, 2, 3), "12");
  EXPECT_EQ(At(report, 2, 4), "24");
  EXPECT_EQ(At(report, 3, 3), "31");
  // The end mark's row moved from 3 to 4 with the second record, and the mark itself must be gone.
  EXPECT_EQ(At(report, 4, 1), "");
}

TEST_F(ExportSummary, OneRecord) {
  TotalsTemplate();
  AddEmployees(1);
  ASSERT_EQ(Export(), 1) << BoxList();
  excel::Worksheet report = Handed().Worksheets(1);
  EXPECT_EQ(At(report, 5, 1), "1");
  EXPECT_EQ(At(report, 7, 3), "=Sum(C5:C5)");
}

TEST_F(ExportSummary, AMissingTemplateIsNamedAndNothingIsCreated) {
  SaveTemplate();
  fsys::remove(request.TemplatePath);
  // Called directly, because Export would save the template again.
  EXPECT_EQ(ExportSummaryReport(request), -1);
  EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{"提示信息|报表模版文件不存在，请按以下路径及文件名先创建文件，再使用此功能！\n" + request.TemplatePath + "|0"});
  EXPECT_FALSE(fsys::exists(request.OutputPath));
  EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
}

// A run that ends without a report leaves no file under the report's name, nor its copy.
TEST_F(ExportSummary, MissingMarksOrNoRowsLeaveNoFileAndNoApplication) {
  const struct {
    const char* name;
    bool columnEndMark;
    bool rows;
    const char* lastError;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no column end mark", false, true, "",
       {"提示信息|模版没有列结束标志，无法输出。\n列结束标志是：'结束'两个字|0"}},
      {"no rows for the period", true, false, "没有记录可输出！", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sheet.Range("A1:Z20").SetValue(Variant());
    TotalsTemplate();
    if (!c.columnEndMark) sheet.Cells(1, 6).SetValue(Variant());
    request.EmployeeIds.clear();
    if (c.rows) AddEmployees(2);
    else request.EmployeeIds = {"9999"};
    EXPECT_EQ(Export(), -1);
    EXPECT_EQ(request.LastErrorText, c.lastError);
    EXPECT_EQ(boxes.Boxes(), c.boxes);
    ExpectNoApplicationAndTheTemplateUnchanged();
    const std::filesystem::path excel = std::filesystem::path(request.OutputPath).parent_path();
    EXPECT_TRUE(std::filesystem::is_empty(excel)) << "a file is left in " << excel;
    Sql("DELETE FROM AttenResult;");
  }
}

TEST_F(ExportSummary, ATitleRefusedAsASheetNameEndsInTheFailureBox) {
  // A colon, a slash and 34 characters: Excel forbids the first two in sheet names and allows at
  // most 31 characters.
  for (const char* title : {"考勤:汇总", "a/b", "1234567890123456789012345678901234"}) {
    SCOPED_TRACE(title);
    sheet.Range("A1:Z20").SetValue(Variant());
    TotalsTemplate();
    AddEmployees(2);
    common::Context().Title = title;
    EXPECT_EQ(Export(), -1);
    const ui::ShownBox& box = OnlyBox();
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(box.text.rfind("1004:", 0), 0u) << box.text;
    EXPECT_EQ(box.buttons, ui::MsgBoxButtons::OKCancel);
    EXPECT_EQ(box.title, "提示信息");
    EXPECT_EQ(request.LastErrorText, "");
    ExpectNoApplicationAndTheTemplateUnchanged();
    Sql("DELETE FROM AttenResult;");
    request.EmployeeIds.clear();
  }
}

TEST_F(ExportSummary, AMissingOutputFolderNamesBothPaths) {
  TotalsTemplate();
  AddEmployees(2);
  request.OutputPath = folder.path + "/NoSuchFolder/考勤汇总表_20240401080000_2.xls";
  EXPECT_EQ(Export(), -1);
  const ui::ShownBox& box = OnlyBox();
  // String 1038 filled in: '|01 gives the line break, '|02 the template path with a line break
  // after it, '|03 the output path. The quote before 生成 belongs to the text itself.
  EXPECT_EQ(box.text, "文件或路径找不到.\n\r模版文件：" + request.TemplatePath + "\n\r '生成的新文件：" +
                          request.OutputPath);
  EXPECT_EQ(box.buttons, ui::MsgBoxButtons::OKCancel);
  EXPECT_FALSE(fsys::exists(request.OutputPath));
  ExpectNoApplicationAndTheTemplateUnchanged();
}

TEST_F(ExportSummary, ADamagedTemplateGetsAClearBox) {
  // The temporary stream closes at the end of this statement, so the bytes are written before the
  // next line reads them. Export is not used, as saving the template would overwrite the damaged
  // file.
  std::ofstream(request.TemplatePath, std::ios::binary) << "not a workbook at all";
  templateBytes = Bytes(request.TemplatePath);
  EXPECT_EQ(ExportSummaryReport(request), -1);
  const ui::ShownBox& box = OnlyBox();
  EXPECT_EQ(box.text.rfind("1004:", 0), 0u) << box.text;
  EXPECT_NE(box.text.find(fsys::path(request.OutputPath).filename().string()), std::string::npos)
      << box.text;
  ExpectNoApplicationAndTheTemplateUnchanged();
}

// The wage detail has no EmpID: its rows are chosen by the tree's condition, with the wage
// type the user picked.
class WageDetailExport : public ExportSummary {
 public:
  void SetUp() override {
    ExportSummary::SetUp();
    common::Context().ReportTable = "WageDetail";
    common::Context().Title = "工资明细报表";
    request.ReportTableName = "WageDetail";
    Row(1, {"[标题]", nullptr, nullptr, nullptr, nullptr, "结束"});
    Row(2, {"序号", "[工号]", "工号", "基本工资", "奖金"});
    Row(3, {"行基准点", "[部门]", "[工号]", "[基本工资]", "[基本工资]+[奖金]"});
    Row(4, {"合计", nullptr, nullptr, "{D}", "{E}"});
    Row(5, {"结束"});
    // For department D1, wage type A and March 2024 only W1 and W3 qualify: W2 differs in type, W4
    // in department and W5 in month.
    Sql("INSERT INTO WageDetail VALUES ('W1', '甲', 'D1', 'A', 1000, 100, '2024', '03'),"
        " ('W2', '乙', 'D1', 'B', 2000, 200, '2024', '03'),"
        " ('W3', '丙', 'D1', 'A', 3000, NULL, '2024', '03'),"
        " ('W4', '丁', 'D2', 'A', 4000, 400, '2024', '03'),"
        " ('W5', '戊', 'D1', 'A', 5000, 500, '2024', '02');");
  }
};

TEST_F(WageDetailExport, TheChosenWageTypeOfTheNodeIsReported) {
  request.Condition = "Dept='D1' and WageType='A' ";
  ASSERT_EQ(Export(), 2) << BoxList();
  excel::Worksheet report = Handed().Worksheets(1);
  EXPECT_EQ(report.Name(), "工资明细报表");
  EXPECT_EQ(At(report, 1, 1), "2024年03月考勤汇总");
  EXPECT_EQ(At(report, 3, 2), "D1");
  EXPECT_EQ(At(report, 3, 3), "W1");
  EXPECT_EQ(At(report, 3, 5), "1100");
  EXPECT_EQ(At(report, 4, 3), "W3");
  EXPECT_EQ(At(report, 4, 5), "0");  // 3000 + NULL is NULL
  EXPECT_EQ(At(report, 5, 4), "=Sum(D3:D4)");
}

TEST_F(WageDetailExport, AConditionTheTableCannotAnswerEndsInTheFailureBox) {
  for (const char* condition : {"", " and WageType='A' "}) {
    SCOPED_TRACE(condition);
    request.Condition = condition;
    EXPECT_EQ(Export(), -1);
    const ui::ShownBox& box = OnlyBox();
    // -2147217900 is 0x80040E14, the OLE DB code for an error in the command text.
    EXPECT_EQ(box.text.rfind("-2147217900:", 0), 0u) << box.text;
    EXPECT_EQ(request.LastErrorText, "");
    ExpectNoApplicationAndTheTemplateUnchanged();
  }
}

// More records than the rows' 16-bit numbers reach: refused before a row is written, with
// the limit and the whole count in the edition's words, and nothing left under the report's
// name; as many as they reach are written.
TEST_F(ExportSummary, MoreThan32767RecordsAreRefusedWithTheLimit) {
  Row(1, {"序号", "P", "结束"});
  Row(2, {"行基准点", "[P]"});
  Row(3, {"结束"});
  Sql("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 40000) "
      "INSERT INTO AttenResult SELECT 'E' || (n > 32768) || (n > 32767), 'E', n, 0, 0, 0,"
      " '2024', '03' FROM k;");
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"E00", "E01", "E11"}, "本次有40000条。"},
      {{"E00", "E01"}, "本次有32768条。"},
  };
  for (const auto& [ids, count] : cases) {
    SCOPED_TRACE(count);
    request.EmployeeIds = ids;
    EXPECT_EQ(Export(), -1);
    EXPECT_EQ(
        boxes.Boxes(),
        std::vector<std::string>{
            std::string("提示信息|记录太多，无法输出：报表最多输出32767条记录，") + count + "|0"});
    ExpectNoApplicationAndTheTemplateUnchanged();
    EXPECT_FALSE(std::filesystem::exists(request.OutputPath)) << "closed without saving";
  }
  request.EmployeeIds = {"E00"};
  EXPECT_EQ(Export(), 32767) << BoxList();
}

}  // namespace
}  // namespace kq::tallysheet
