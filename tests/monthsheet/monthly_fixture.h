#pragma once
// A monthly export on real files: a host database with the host's schema and a generated
// month of daily results, templates built through the workbook model and saved as .xls, and
// the engine's workbook read back from the desktop it was handed to.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "host/db/host_schema.h"
#include "host/db/sqlite_writer.h"
#include "module/flavour.h"
#include "module/report_context.h"
#include "platform/ado/connection.h"
#include "platform/basic/number.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/desktop.h"
#include "platform/ui/edition.h"
#include "platform/ui/progress_bar.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"
#include "tests/module/fake_host.h"

namespace kq::testing {

namespace fsys = std::filesystem;

// One day of one employee in AttenResult; punches empty for a day without any.
struct DayRow {
  std::string empId;
  Date day;
  std::vector<std::string> punches;  // OnDuty1 .. OffDuty3, up to six
  double workHours = 0;
  int lateMinutes = 0;
  std::optional<std::string> holiday = std::nullopt;
};

// The template most tests use, as a sheet of the workbook model: the column end mark in J,
// header placeholders in row 2 (工号, 姓名, the month, a sum cell for column H), the base
// row 4 with punches B-G, 出勤工时 in H and 迟到分钟 times 60 in I, Saturday and Sunday
// model rows 5 and 6 with heights of their own, the totals threshold 7 in A7, the row end
// mark in row 10 and the options below it.
struct TemplateDesign {
  std::string saturdayLabel = "星期六";
  std::string sundayLabel = "星期日";
  std::string showMakeUp = "是";
  std::string showHoliday = "是";
  std::string preview = "否";
  std::function<void(workbook::Worksheet&)> edit;  // changes made after the layout
  std::vector<std::string> otherSheets;
};

inline void Put(workbook::Worksheet& s, int row, int column, const std::string& text) {
  s.SetValue(row, column, workbook::CellValue(text));
}

inline void Height(workbook::Worksheet& s, int row, double points) {
  s.MutableRow(row).heightTwips = static_cast<uint16_t>(points * 20);
  s.MutableRow(row).customHeight = true;
}

inline void StandardLayout(workbook::Worksheet& s, const TemplateDesign& design) {
  Put(s, 1, 1, "考勤月报表");
  Put(s, 1, 10, "结束");
  Put(s, 2, 1, "工号：");
  Put(s, 2, 2, "[工号]");
  Put(s, 2, 3, "[姓名]");
  Put(s, 2, 4, "[月份]");
  Put(s, 2, 6, "合计工时");
  Put(s, 2, 7, "[{H}]");
  const char* punches[] = {"上班1", "下班1", "上班2", "下班2", "加班上班", "加班下班"};
  for (int i = 0; i < 6; ++i) {
    Put(s, 3, 2 + i, punches[i]);
    Put(s, 4, 2 + i, std::string("[") + punches[i] + "]");
  }
  Put(s, 3, 8, "出勤工时");
  Put(s, 4, 8, "[出勤工时]");
  Put(s, 3, 9, "迟到秒数");
  Put(s, 4, 9, "[迟到分钟]*60");
  Put(s, 4, 1, "行基准点");
  Put(s, 5, 1, "周六");
  Put(s, 6, 1, "周日");
  s.SetValue(7, 1, workbook::CellValue(7.0));
  Put(s, 7, 2, "合计");
  Put(s, 8, 1, "签名：");
  Put(s, 9, 1, "备注");
  Put(s, 10, 1, "结束");
  const std::string options[] = {design.saturdayLabel, design.sundayLabel, design.showMakeUp,
                                 design.showHoliday, design.preview};
  for (int i = 0; i < 5; ++i) Put(s, 12 + i, 2, options[i]);
  Height(s, 4, 15);
  Height(s, 5, 18);
  Height(s, 6, 21);
  Height(s, 7, 16.5);
  for (int c = 1; c <= 9; ++c) {
    s.MutableColumn(c).width256 = static_cast<uint16_t>((c == 1 ? 10.5 : 8) * 256);
    s.MutableColumn(c).customWidth = true;
  }
}

class MonthlyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::SetFlavour(common::Flavour::Monthsheet);
    common::ResetContext();
    ui::SetEdition(ui::Edition::Simplified);
    excel::Desktop::Instance().CloseAll();
    excel::RegisterApplicationClass();
    fsys::create_directories(folder.path + "/Model");
    fsys::create_directories(folder.path + "/Excel");
    request.TemplatePath = folder.path + "/Model/考勤月报表.xls";
    request.OutputPath = folder.path + "/Excel/考勤月报表_20240131093005_3.xls";
    request.ReportTableName = "AttenResult";
    request.ProgressBar = bar.get();
    SetPeriod(Date::FromYmd(2024, 5, 1), Date::FromYmd(2024, 5, 31));
  }
  void TearDown() override {
    handed_ = excel::Workbook();
    app_ = Ref<excel::Application>();
    excel::EmptyClipboard();
    excel::Desktop::Instance().CloseAll();
    common::ResetContext();
    ui::SetEdition(std::nullopt);
  }

  void SetPeriod(Date begin, Date end) {
    request.BeginDate = begin;
    request.EndDate = end;
    request.DayCount = Int16::From(static_cast<int64_t>(end.serial() - begin.serial()) + 1);
    request.YearText = std::to_string(begin.Year());
    request.MonthText = std::to_string(begin.Month());
  }

  // The host database: its schema, the dictionary of AttenResult, `rows` and Ex_Rest's
  // (EmpID, WorkDate, RestDate) rows; opened read-only as the context's connection.
  void MakeDatabase(const std::vector<DayRow>& rows,
                    const std::vector<std::tuple<std::string, Date, Date>>& makeUps = {}) {
    const std::string path = folder.path + "/host.db";
    {
      host::SqliteWriter db(path);
      host::CreateHostSchema(db.handle());
      int sort = 0;
      for (const host::ColumnDef& c : host::HostTable("AttenResult").columns)
        db.Insert("TableInfo",
                  {"TableName", "FieldName", "Info", "FieldType", "FieldLength", "SortNo"},
                  {std::string("AttenResult"), c.name, c.caption, c.fieldType,
                   int64_t{c.fieldLength}, int64_t{++sort}});
      const char* names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九"};
      std::map<std::string, int> seen;
      for (const DayRow& r : rows) {
        const int n = seen.emplace(r.empId, static_cast<int>(seen.size())).first->second;
        std::vector<host::SqlValue> values = {r.empId, std::string(names[n % 7]),
                                              std::string("一厂"), std::string("生产部"),
                                              std::string("一组"), r.day.Format("yyyy-mm-dd")};
        for (int i = 0; i < 6; ++i)
          values.push_back(i < static_cast<int>(r.punches.size()) && !r.punches[i].empty()
                               ? host::SqlValue(r.punches[i])
                               : host::SqlValue());
        values.push_back(r.workHours);
        values.push_back(int64_t{r.lateMinutes});
        values.push_back(host::SqlValue());
        values.push_back(0.0);
        values.push_back(0.0);
        values.push_back(0.0);
        values.push_back(r.holiday ? host::SqlValue(*r.holiday) : host::SqlValue());
        db.Insert("AttenResult",
                  {"EmpID", "Employee", "Factory", "Dept", "Team", "WkDate", "OnDuty1",
                   "OffDuty1", "OnDuty2", "OffDuty2", "OnDuty3", "OffDuty3", "WorkHours",
                   "LateMinutes", "EarlyMinutes", "OTHours", "AbsentHours", "LeaveHours",
                   "HoliOTName"},
                  values);
      }
      int64_t id = 0;
      for (const auto& [emp, work, rest] : makeUps)
        db.Insert("Ex_Rest", {"ID", "EmpID", "WorkDate", "RestDate"},
                  {++id, emp, work.Format("yyyy-mm-dd"), rest.Format("yyyy-mm-dd")});
      db.Close();
    }
    Ref<ado::Connection> cn = ado::Connection::Create();
    cn->Open("Provider=SQLite;Data Source=" + path, /*readOnly=*/true);
    common::Context().Connection = cn;
    common::Context().DateQuote = "'";
    common::Context().ReportTable = "AttenResult";
  }

  // Every day of the period for each employee: punches on weekdays, none at weekends.
  std::vector<DayRow> Month(const std::vector<std::string>& employees) const {
    std::vector<DayRow> rows;
    for (const std::string& e : employees)
      for (int d = 0; d < request.DayCount; ++d) {
        DayRow r{e, request.BeginDate.AddDays(d), {}};
        const int weekday = r.day.Weekday();
        if (weekday != 1 && weekday != 7) {
          r.punches = {"08:00", "12:00", "13:00", "17:30"};
          r.workHours = 8;
          r.lateMinutes = d % 3;
        }
        rows.push_back(r);
      }
    return rows;
  }

  void WriteTemplate(const TemplateDesign& design = {},
                     const std::function<void(workbook::Worksheet&, const TemplateDesign&)>& layout =
                         StandardLayout) {
    workbook::Workbook book;
    workbook::Worksheet& s = book.AddSheet("考勤月报表");
    layout(s, design);
    // The employee number keeps its leading zeros in a cell formatted as text.
    workbook::CellStyle text;
    text.numberFormat = "@";
    s.SetStyle(2, 2, book.styles.Intern(text));
    if (design.edit) design.edit(s);
    for (const std::string& name : design.otherSheets) book.AddSheet(name);
    book.activeSheet = 0;
    xls::SaveWorkbook(book, request.TemplatePath);
  }

  // The template as the engine opens it, in an application of the test's own.
  excel::Worksheet OpenTemplate() {
    app_ = excel::Application::Create();
    return app_->Workbooks().Open(request.TemplatePath).ActiveSheet();
  }

  // The workbook the engine handed to the user.
  workbook::Workbook& Handed() {
    auto books = excel::Desktop::Instance().Workbooks();
    if (books.size() != 1) throw std::runtime_error("not one workbook on the desktop");
    handed_ = books[0];
    return handed_.Model();
  }
  workbook::Worksheet& Report() { return Handed().Sheet(0); }

  // A cell as a person reads it: text, a number in the runtime's form, or a formula.
  static std::string Show(const workbook::Worksheet& s, int row, int column) {
    const workbook::Cell* c = s.FindCell(row, column);
    if (!c) return "";
    if (auto* t = std::get_if<std::string>(&c->value)) return *t;
    if (auto* d = std::get_if<double>(&c->value)) return FormatNumber(*d);
    if (auto* f = std::get_if<workbook::Formula>(&c->value)) return f->text;
    return "?";
  }
  static double RowPoints(const workbook::Worksheet& s, int row) {
    const workbook::RowInfo* r = s.FindRow(row);
    return (r && r->customHeight ? r->heightTwips : s.defaultRowHeightTwips) / 20.0;
  }
  std::vector<std::string> Boxes() const { return boxes.Boxes(); }

  TempFolder folder;
  ScopedHeadless boxes;
  Ref<ui::ProgressBar> bar = ui::ProgressBar::Create();
  common::ExportRequest request;
  excel::Workbook handed_;
  Ref<excel::Application> app_;
};

}  // namespace kq::testing
