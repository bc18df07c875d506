#pragma once
// What a summary test runs against: the tallysheet flavour in the Simplified edition, a host
// database with a field dictionary and report tables, the host's components, the context the
// dialog leaves for the engine, scripted boxes, a request on an installation's Model and
// Excel folders, and a template built through the spreadsheet application.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "platform/com/create_object.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/desktop.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/edition.h"
#include "platform/ui/progress_bar.h"
#include "tests/module/fake_host.h"

namespace kq::testing {

// AttenResult, whose rows are chosen by EmpID, and WageDetail, which has no EmpID and whose
// rows are chosen by a condition, with their captions.
inline constexpr const char* kSummaryDatabase = R"(
ALTER TABLE TableInfo ADD COLUMN FieldType TEXT;
ALTER TABLE TableInfo ADD COLUMN FieldLength;
INSERT INTO TableInfo VALUES
  ('AttenResult', 'EmpID', '工号', 'varchar', 10),
  ('AttenResult', 'Employee', '姓名', 'varchar', 20),
  ('AttenResult', 'X', 'P', 'float', 8),
  ('AttenResult', 'Y', 'Q', 'float', 8),
  ('AttenResult', 'LateMin', '迟到', 'int', 4),
  ('AttenResult', 'WorkHours', '工时', 'float', 8),
  ('AttenResult', 'Yea', '年', 'varchar', 4),
  ('AttenResult', 'Mon', '月', 'varchar', 2),
  ('WageDetail', 'WorkNo', '工号', 'varchar', 10),
  ('WageDetail', 'Employee', '姓名', 'varchar', 20),
  ('WageDetail', 'Dept', '部门', 'varchar', 20),
  ('WageDetail', 'WageType', '薪资类别', 'varchar', 20),
  ('WageDetail', 'BasePay', '基本工资', 'float', 8),
  ('WageDetail', 'Bonus', '奖金', 'float', 8);
CREATE TABLE AttenResult (EmpID TEXT, Employee TEXT, X REAL, Y REAL, LateMin INTEGER,
  WorkHours REAL, Yea TEXT, Mon TEXT);
CREATE TABLE WageDetail (WorkNo TEXT, Employee TEXT, Dept TEXT, WageType TEXT, BasePay REAL,
  Bonus REAL, Yea TEXT, Mon TEXT);
)";

class SummaryTest : public ::testing::Test {
 public:
  void SetUp() override {
    common::SetFlavour(common::Flavour::Tallysheet);
    ui::SetEdition(ui::Edition::Simplified);
    common::ResetContext();
    databasePath = CreateHostDatabase(folder.path, kSummaryDatabase);
    connection = OpenHostDatabase(databasePath);
    host = std::make_unique<FakeHost>(connection);
    common::Context().Connection = connection;
    common::Context().ReportTable = "AttenResult";
    common::Context().Title = "考勤汇总表";
    common::Context().Language = com::CreateObject("hub_Locale.cls_Language");
    excel::EmptyClipboard();
    excel::Desktop::Instance().CloseAll();
    excel::RegisterApplicationClass();
    app = excel::Application::Create();
    book = app->Workbooks().Add();
    sheet = book.ActiveSheet();
    std::filesystem::create_directories(folder.path + "/Model");
    std::filesystem::create_directories(folder.path + "/Excel");
    request.TemplatePath = folder.path + "/Model/考勤汇总表.xls";
    request.OutputPath = folder.path + "/Excel/考勤汇总表_20240401080000_2.xls";
    request.ReportTableName = "AttenResult";
    request.YearText = "2024";
    request.MonthText = "03";
    request.TitleText = "考勤汇总";
    request.ProgressBar = progress.get();
    progress->SetVisible(false);
  }
  void TearDown() override {
    excel::EmptyClipboard();
    app->Quit();
    excel::Desktop::Instance().CloseAll();
    common::ResetContext();
    host.reset();
    ui::SetEdition(std::nullopt);
  }

  // The sheet built so far, saved as the request's template.
  void SaveTemplate() { book.SaveAs(request.TemplatePath); }

  // Writes texts into a row of the sheet from column 1; nullptr leaves a cell alone.
  void Row(int row, const std::vector<const char*>& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i]) sheet.Cells(row, static_cast<int>(i) + 1).SetValue(Variant(texts[i]));
  }
  std::string Text(int row, int column) const {
    return sheet.Cells(row, column).Value().ToString();
  }
  // Runs a statement on the database the context's connection reads.
  void Sql(const std::string& sql) const;

  TempFolder folder;
  std::string databasePath;
  Ref<ado::Connection> connection;
  std::unique_ptr<FakeHost> host;
  ScopedHeadless boxes;
  Ref<ui::ProgressBar> progress = ui::ProgressBar::Create();
  Ref<excel::Application> app;
  excel::Workbook book;
  excel::Worksheet sheet;
  common::ExportRequest request;
};

}  // namespace kq::testing
