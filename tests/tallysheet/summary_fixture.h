#pragma once
// What a summary test runs against: the tallysheet flavour, a host database with a field
// dictionary and a report table, the context the dialog leaves for the engine, scripted
// boxes, and templates built through the spreadsheet application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/export_request.h"
#include "common/flavour.h"
#include "common/report_context.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/worksheet.h"
#include "tests/common/fake_host.h"

namespace kq::testing {

// AttenResult with its captions; every column the templates use is listed.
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
  ('WageDetail', 'EmpID', '工号', 'varchar', 10),
  ('WageDetail', 'Employee', '姓名', 'varchar', 20),
  ('WageDetail', 'WageType', '薪资类别', 'varchar', 20),
  ('WageDetail', 'BasePay', '基本工资', 'float', 8),
  ('WageDetail', 'Bonus', '奖金', 'float', 8);
CREATE TABLE AttenResult (EmpID TEXT, Employee TEXT, X REAL, Y REAL, LateMin INTEGER,
  WorkHours REAL, Yea TEXT, Mon TEXT);
CREATE TABLE WageDetail (EmpID TEXT, Employee TEXT, WageType TEXT, BasePay REAL, Bonus REAL,
  Yea TEXT, Mon TEXT);
)";

class SummaryTest : public ::testing::Test {
 public:
  void SetUp() override {
    common::SetFlavour(common::Flavour::Tallysheet);
    common::ResetContext();
    databasePath = CreateHostDatabase(folder.path, kSummaryDatabase);
    connection = OpenHostDatabase(databasePath);
    common::Context().Connection = connection;
    common::Context().ReportTable = "AttenResult";
    excel::EmptyClipboard();
    app = excel::Application::Create();
    book = app->Workbooks().Add();
    sheet = book.ActiveSheet();
    request.ReportTableName = "AttenResult";
    request.YearText = "2024";
    request.MonthText = "03";
    request.TitleText = "考勤汇总";
  }
  void TearDown() override {
    excel::EmptyClipboard();
    app->Quit();
    common::ResetContext();
  }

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
  ScopedHeadless boxes;
  Ref<excel::Application> app;
  excel::Workbook book;
  excel::Worksheet sheet;
  common::ExportRequest request;
};

}  // namespace kq::testing
