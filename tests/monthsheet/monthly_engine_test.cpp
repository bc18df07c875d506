// ExportMonthlyReport from the template file to the workbook handed to the user.
#include "monthsheet/monthly_engine.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include <fstream>

#include "platform/excel/print_preview.h"
#include "platform/excel/range.h"
#include "platform/ui/headless_toolkit.h"
#include "tests/monthsheet/monthly_fixture.h"
#include "tests/platform/fs/fs_fixture.h"
#include "tests/platform/workbook/feature_values.h"

namespace kq::testing {
namespace {

using monthsheet::ExportMonthlyReport;

// Reads the file unconverted, so two calls can show that a run left the template byte for byte the
// same. A file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tests here share one course: fill the database, write the template, Export, then read cells of
// the handed workbook through Report and Show. The request, boxes and progress bar come from
// MonthlyTest.
class MonthlyEngineTest : public MonthlyTest {
 protected:
  // Replaces the employees in the shared request and keeps its other settings. The tests expect
  // the number of employees written, or -1 when no report comes out.
  Int16 Export(const std::vector<std::string>& employees) {
    request.EmployeeIds = employees;
    return ExportMonthlyReport(request);
  }
  // The no-application state every early ending leaves.
  void ExpectNothingLeftRunning() {
    EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
  }
  // Streamed into assertions so that a failed run prints the engine's own message. It is empty
  // when no box was shown, which keeps index 0 from being read on an empty list.
  std::string FirstBoxText() const {
    return boxes.toolkit->Shown().empty() ? "" : boxes.toolkit->Shown()[0].text;
  }
};

TEST_F(MonthlyEngineTest, AprilGetsOneRowPerDayWithItsWeekdaysModelRow) {
  SetPeriod(Date::FromYmd(2024, 4, 1), Date::FromYmd(2024, 4, 30));
  MakeDatabase(Month({"0012"}));
  WriteTemplate();
  ASSERT_EQ(Export({"0012"}), 1) << FirstBoxText();
  workbook::Worksheet& report = Report();
  for (int day = 1; day <= 30; ++day) {
    // Three header rows come first, so day 1 is on row 4 and day 30 on row 33; the totals follow
    // on row 34.
    const int row = 3 + day;
    const int weekday = Date::FromYmd(2024, 4, day).Weekday();
    SCOPED_TRACE(day);
    EXPECT_EQ(Show(report, row, 1), (day < 10 ? "04月0" : "04月") + std::to_string(day) + "日");
    // The row height tells which model row was copied: 18 for Saturday (weekday 7), 21 for Sunday
    // (weekday 1), 15 otherwise. 6 April 2024 is a Saturday, so row 9 must be 18 points high.
    EXPECT_EQ(RowPoints(report, row), weekday == 7 ? 18 : weekday == 1 ? 21 : 15);
  }
  EXPECT_EQ(Show(report, 34, 2), "合计") << "the totals row follows the last day";
  EXPECT_EQ(RowPoints(report, 34), 16.5) << "the totals row's height, exactly";
  // The template sheet stays behind the report with the expanded layout.
  EXPECT_EQ(Handed().Sheet(1).name(), "模版");
  EXPECT_EQ(Show(Handed().Sheet(1), 33, 1), "04月30日");
  EXPECT_EQ(Handed().Sheet(0).name(), "考勤月报表");
}

TEST_F(MonthlyEngineTest, BlocksFollowEachOtherWithTheirHeadersSumsAndPageBreaks) {
  MakeDatabase(Month({"0012", "0031", "0040"}));
  WriteTemplate();
  // Employee 0099 is requested but has no rows in the database, so four requests give three blocks
  // and a result of 3.
  ASSERT_EQ(Export({"0012", "0031", "0040", "0099"}), 3) << FirstBoxText();
  workbook::Worksheet& report = Report();
  // Row end mark 10, base row 4, 31 days: 37 rows per block.
  EXPECT_EQ(Show(report, 38, 1), "考勤月报表");
  // The second block starts at 38, so its header row 2 lands on 37 + 2 = 39 and its first day on
  // 37 + 4 = 41.
  EXPECT_EQ(Show(report, 39, 2), "0031");
  EXPECT_EQ(Show(report, 39, 3), "李四");
  EXPECT_EQ(Show(report, 39, 4), "2024-5");
  EXPECT_EQ(Show(report, 41, 1), "05月01日");
  EXPECT_EQ(Show(report, 71, 1), "05月31日");
  // Sum ranges must move with the block: 31 days from row 41 end at 71, and the totals stand right
  // below on 72.
  EXPECT_EQ(Show(report, 72, 8), "=Sum($H41:$H71)");
  EXPECT_EQ(Show(report, 72, 9), "=Sum($I41:$I71)");
  EXPECT_EQ(Show(report, 72, 7), "") << "no sums up to the threshold column";
  EXPECT_EQ(Show(report, 39, 7), "=Sum(H41:H71)") << "the sum cell at its header row";
  EXPECT_EQ(Show(report, 2, 7), "=Sum(H4:H34)");
  EXPECT_EQ(Show(report, 73, 1), "签名：");
  EXPECT_EQ(Show(report, 76, 2), "0040");
  // A break is recorded at the first row of each later block, 1 + 37 and 1 + 74; the first block
  // needs none.
  EXPECT_EQ(report.rowBreaks, (std::vector<int>{38, 75}));
  EXPECT_FALSE(bar->Visible());
  // Three employees times 31 days make 93, and the maximum is one more.
  EXPECT_EQ(bar->Max(), 94);
  EXPECT_EQ(bar->Value(), 93);
  const auto apps = excel::Desktop::Instance().Applications();
  // Asserted, not expected, because the next line indexes the first application.
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_TRUE(apps[0]->Visible());
  EXPECT_EQ(excel::Workbook(handed_).Sheets(1).PageSetup().PrintArea(), "$A$1:$I$111");
  EXPECT_FALSE(excel::Clipboard::Instance().HoldsCells());
}

// The designer grouped the day rows, put a link, a comment and a logo in the header and a
// rule and a validation on the hours: every block has them all, at its own cells.
TEST_F(MonthlyEngineTest, WhatTheDesignerAddedReachesEveryBlock) {
  MakeDatabase(Month({"0012", "0031", "0040"}));
  TemplateDesign design;
  design.edit = [](workbook::Worksheet& s) {
    for (int row = 4; row <= 6; ++row) s.MutableRow(row).outlineLevel = 1;  // the three model rows
    s.hyperlinks.push_back({{2, 2, 2, 2}, "https://example.com/staff", "", ""});
    s.comments.push_back({2, 3, "designer", "the employee's name", false, std::nullopt});
    s.pictures.push_back(workbook::testing::Logo({1, 6, 0, 0, 2, 8, 0, 0, workbook::AnchorBehaviour::MoveAndSize}));
    // The formula is relative to the area's top-left cell, so H4>8 over H4:H6 tests each row's own
    // hours.
    s.conditionalFormats.push_back(workbook::testing::BoldWhere({{4, 8, 6, 8}}, "H4>8"));
    workbook::DataValidation dv;
    dv.type = workbook::ValidationType::Decimal;
    dv.formula1 = "0";
    dv.formula2 = "24";
    dv.areas = {{4, 8, 6, 8}};
    s.validations.push_back(dv);
  };
  WriteTemplate(design);
  ASSERT_EQ(Export({"0012", "0031", "0040"}), 3) << FirstBoxText();
  workbook::Worksheet& report = Report();
  // 37 rows per block, the 31 day rows from the block's row 4.
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    // Blocks start at rows 1, 38 and 75. The days run from top + 3 to top + 33, which is 4 to 34
    // in the first block.
    const int top = 1 + 37 * block;
    for (int row = top; row < top + 37; ++row) {
      const workbook::RowInfo* info = report.FindRow(row);
      const bool day = row >= top + 3 && row <= top + 33;
      // A row without stored information counts as level 0. Header and closing rows are checked
      // too, so grouping that spreads beyond the days fails here.
      EXPECT_EQ(info ? info->outlineLevel : 0, day ? 1 : 0) << "row " << row;
    }
  }
  std::vector<workbook::CellRange> links;
  for (const workbook::Hyperlink& h : report.hyperlinks) links.push_back(h.area);
  EXPECT_EQ(links, (std::vector<workbook::CellRange>{{2, 2, 2, 2}, {39, 2, 39, 2}, {76, 2, 76, 2}}));
  std::vector<int> commentRows, pictureRows;
  for (const workbook::Comment& c : report.comments) commentRows.push_back(c.row);
  for (const workbook::Picture& p : report.pictures) pictureRows.push_back(p.anchor.firstRow);
  EXPECT_EQ(commentRows, (std::vector<int>{2, 39, 76}));
  EXPECT_EQ(pictureRows, (std::vector<int>{1, 38, 75}));
  // One rule over the 31 day rows of each block, written for the first block's first day.
  ASSERT_EQ(report.conditionalFormats.size(), 1u);
  EXPECT_EQ(report.conditionalFormats[0].rules[0].formula1, "H4>8");
  EXPECT_EQ(report.conditionalFormats[0].areas,
            (std::vector<workbook::CellRange>{{4, 8, 34, 8}, {41, 8, 71, 8}, {78, 8, 108, 8}}));
  ASSERT_EQ(report.validations.size(), 1u);
  EXPECT_EQ(report.validations[0].areas, report.conditionalFormats[0].areas);
}

TEST_F(MonthlyEngineTest, DayValuesAndNotesOfDaysWithoutPunches) {
  // Rows run from 1 May, so index 0 is the 1st and index 7 the 8th. Each change below sets up one
  // combination of punches, hours and holiday.
  std::vector<DayRow> rows = Month({"0012"});
  rows[0].holiday = "劳动节";  // Wednesday 1 May, no punches
  rows[0].punches.clear();
  rows[0].workHours = 0;
  rows[1].workHours = 0.5;     // Thursday 2 May
  rows[5].punches = {"09:00", "", "", "", "", ""};  // Monday 6 May: a punch, nothing else
  rows[5].workHours = 0;
  rows[7].punches.clear();     // Wednesday 8 May: no punches, no make-up day, no holiday
  rows[7].workHours = 0;
  rows[4].punches = {"08:00"};  // Sunday 5 May with a punch
  // The make-up entry pairs 4 May with 10 May for this employee; the note on Saturday the 4th must
  // name both dates.
  MakeDatabase(rows, {{"0012", Date::FromYmd(2024, 5, 4), Date::FromYmd(2024, 5, 10)}});
  WriteTemplate();
  ASSERT_EQ(Export({"0012"}), 1) << FirstBoxText();
  workbook::Worksheet& report = Report();
  auto day = [](int d) { return 3 + d; };
  EXPECT_EQ(Show(report, day(1), 2), "  劳动节");
  EXPECT_EQ(Show(report, day(1), 8), "") << "zero hours leave the cell empty";
  EXPECT_EQ(Show(report, day(2), 8), "0.5");
  EXPECT_EQ(Show(report, day(2), 2), "08:00");
  EXPECT_EQ(Show(report, day(2), 5), "17:30");
  EXPECT_EQ(Show(report, day(3), 9), "120") << "LateMinutes times 60";
  EXPECT_EQ(Show(report, day(4), 2), "  星期六  5月4日用5月10日补班  ");
  EXPECT_EQ(Show(report, day(5), 2), "08:00") << "a Sunday with a punch gets no note";
  EXPECT_EQ(Show(report, day(6), 2), "09:00");
  // The holiday note is two blanks and the holiday's name. Without a name the blanks alone remain,
  // so the cell is not truly empty.
  EXPECT_EQ(Show(report, day(8), 2), "  ") << "a plain day without punches: the holiday's blanks";
  EXPECT_EQ(Show(report, day(12), 2), "  星期日  ");
}

TEST_F(MonthlyEngineTest, TheFifthBlockIsPastedAfterTheClipboardWasEmptied) {
  // Six people, so the run goes on for one more block after the fifth, which starts at row 4 * 37
  // + 1 = 149.
  const std::vector<std::string> people = {"01", "02", "03", "04", "05", "06"};
  MakeDatabase(Month(people));
  WriteTemplate();
  ASSERT_EQ(Export(people), 6) << FirstBoxText();
  workbook::Worksheet& report = Report();
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Show(report, k * 37 + 1, 1), "考勤月报表");
    EXPECT_EQ(Show(report, k * 37 + 2, 2), people[static_cast<size_t>(k)]);
    // Day 4 is on row 7 of its block. The Saturday height shows that row formats, not just values,
    // arrived in each block.
    EXPECT_EQ(RowPoints(report, k * 37 + 7), 18) << "4 May, a Saturday";
  }
}

TEST_F(MonthlyEngineTest, ATemplate75ColumnsWideIsCopiedToColumnBROnly) {
  TemplateDesign design;
  design.edit = [](workbook::Worksheet& s) {
    // Removes the end mark from column 10, so the one set at column 76 makes the template 75
    // columns wide.
    Put(s, 1, 10, "");
    Put(s, 1, 76, "结束");
    Put(s, 3, 60, "工时");
    Put(s, 4, 60, "[出勤工时]");
    Put(s, 3, 70, "BR");
    Put(s, 3, 72, "BT");
    // Stored in 1/256 of a character, so this is 20 characters wide.
    s.MutableColumn(72).width256 = 20 * 256;
    s.MutableColumn(72).customWidth = true;
  };
  MakeDatabase(Month({"0012"}));
  WriteTemplate(design);
  ASSERT_EQ(Export({"0012"}), 1) << FirstBoxText();
  workbook::Worksheet& report = Report();
  EXPECT_EQ(Show(report, 3, 70), "BR");
  // Column 72 lies beyond BR, which is column 70, so its text must not arrive although its width
  // does.
  EXPECT_EQ(Show(report, 3, 72), "");
  // The expected width is read back from the template through the same call, so any rounding
  // affects both sides alike.
  const double width = OpenTemplate().Columns(72).ColumnWidth().ToDouble();
  EXPECT_EQ(handed_.Sheets(1).Columns(72).ColumnWidth().ToDouble(), width)
      << "every column's width is set, also beyond BR";
  EXPECT_EQ(Show(report, 5, 60), "8") << "a day column beyond column 50 by its own alias";
  // Column 60 is BH (2 * 26 + 8), and row 35 is the totals row after 31 days starting at row 4.
  EXPECT_EQ(Show(report, 35, 60), "=Sum($BH4:$BH34)");
}

TEST_F(MonthlyEngineTest, ASumCellBelowTheBaseRowKeepsItsTemplateRowInEveryBlock) {
  // Outside the format, kept as the format's rule has it: the formula stands at the cell's
  // template row in each block, whatever the expansion moved there.
  TemplateDesign design;
  design.edit = [](workbook::Worksheet& s) { Put(s, 8, 9, "{H}"); };
  MakeDatabase(Month({"0012", "0031"}));
  WriteTemplate(design);
  ASSERT_EQ(Export({"0012", "0031"}), 2) << FirstBoxText();
  workbook::Worksheet& report = Report();
  EXPECT_EQ(Show(report, 8, 9), "=Sum(H4:H34)");
  // The cell stays at row 8 of its block, here 37 + 8 = 45, while its range moves to the second
  // block's days, 41 to 71.
  EXPECT_EQ(Show(report, 37 + 8, 9), "=Sum(H41:H71)");
}

// A run that writes no report leaves no file under the report's name (a user would send a
// bare template) and no hidden copy either.
TEST_F(MonthlyEngineTest, EarlyEndingsLeaveNoFileAndNoApplication) {
  // Written in the title|text|icon form that Boxes returns.
  const std::string noRow = "提示信息|模版没有行结束标志，无法输出。\n行结束标志是：'结束'两个字|0";
  MakeDatabase(Month({"0012"}));
  struct Case {
    const char* name;
    std::function<void(workbook::Worksheet&)> edit;
    std::vector<std::string> employees;
    std::vector<std::string> boxes;
    std::string error;
  } cases[] = {
      {"no row end mark", [](workbook::Worksheet& s) { Put(s, 10, 1, ""); }, {"0012"}, {noRow}, ""},
      {"no rows", nullptr, {"0099"}, {}, "没有纪录可输出！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The toolkit's record carries over from case to case, so it is cleared to leave just this
    // run's boxes.
    boxes.toolkit->ClearRecord();
    TemplateDesign design;
    design.edit = c.edit;
    WriteTemplate(design);
    // Taken after the case has edited the template, so the comparison below covers the run alone.
    const std::string tpl = Bytes(request.TemplatePath);
    EXPECT_EQ(Export(c.employees), -1);
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(request.LastErrorText, c.error);
    ExpectNothingLeftRunning();
    const std::filesystem::path excel = std::filesystem::path(request.OutputPath).parent_path();
    EXPECT_TRUE(std::filesystem::is_empty(excel)) << "a file is left in " << excel;
    EXPECT_EQ(Bytes(request.TemplatePath), tpl);
  }
}

// Every case must give -1 and exactly one box. Most messages start with the error number and a
// colon, so boxStart holds just the stable beginning.
TEST_F(MonthlyEngineTest, BadInputEndsInAClearBoxAndLosesNothing) {
  MakeDatabase(Month({"0012"}));
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string boxStart;
  } cases[] = {
      {"a damaged template",
       [&] {
         std::string bytes = Bytes(request.TemplatePath);
         bytes.resize(bytes.size() / 3);
         std::ofstream(request.TemplatePath, std::ios::binary) << bytes;
       },
       "1004:"},
      {"a row end mark pushed past row 255",
       [&] {
         TemplateDesign design;
         // Replacing three model rows by 31 day rows pushes what follows down by 28, so a mark on
         // row 230 ends up on row 258.
         design.edit = [](workbook::Worksheet& s) { Put(s, 10, 1, ""); Put(s, 230, 1, "结束"); };
         WriteTemplate(design);
       },
       "9:"},
      {"a day expression naming a column the table lacks",
       [&] {
         TemplateDesign design;
         design.edit = [](workbook::Worksheet& s) { Put(s, 4, 9, "[迟到次数]"); };
         WriteTemplate(design);
       },
       "-2147217900:"},
      {"a workbook that has a sheet named 模版 already",
       [&] {
         TemplateDesign design;
         // The engine leaves its expanded template behind as a sheet of this name, so a sheet
         // already called that clashes with it.
         design.otherSheets = {"模版"};
         WriteTemplate(design);
       },
       "1004:"},
      {"a protected template sheet",
       [&] {
         TemplateDesign design;
         design.edit = [](workbook::Worksheet& s) { s.protection.enabled = true; };
         WriteTemplate(design);
       },
       "1004:The cell or chart you are trying to change is protected"},
      {"a read-only Excel folder",
       [&] { fsys::permissions(folder.path + "/Excel", fsys::perms::owner_write,
                               fsys::perm_options::remove); },
       "70:"},
      {"an end before the begin",
       [&] { SetPeriod(Date::FromYmd(2024, 5, 31), Date::FromYmd(2024, 5, 30)); },
       "结束日期早于开始日期，无法输出。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Permission bits do not stop root, so the read-only folder case cannot fail as intended
    // there. The check comes before arrange, so nothing needs restoring.
    if (::geteuid() == 0 && std::string(c.boxStart) == "70:") continue;  // root writes anywhere
    boxes.toolkit->ClearRecord();
    fsys::remove(request.OutputPath);
    // Period and template are put back to good values before arrange spoils one of them; otherwise
    // one case's fault would carry into the next.
    SetPeriod(Date::FromYmd(2024, 5, 1), Date::FromYmd(2024, 5, 31));
    WriteTemplate();
    c.arrange();
    // Read after arrange, because several cases change the template themselves.
    const std::string tpl = Bytes(request.TemplatePath);
    EXPECT_EQ(Export({"0012"}), -1);
    ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(FirstBoxText().rfind(c.boxStart, 0), 0u) << FirstBoxText();
    EXPECT_EQ(boxes.toolkit->Shown()[0].title, "提示信息");
    EXPECT_EQ(request.LastErrorText, "");
    ExpectNothingLeftRunning();
    // A failed run leaves neither a report nor the template's copy under any name.
    EXPECT_TRUE(fsys::is_empty(folder.path + "/Excel")) << "a file is left in Excel";
    EXPECT_EQ(Bytes(request.TemplatePath), tpl) << "the user's template is never changed";
    // Gives the owner access again after the read-only case, so later runs and the folder's
    // removal can work.
    fsys::permissions(folder.path + "/Excel", fsys::perms::owner_all, fsys::perm_options::add);
  }
}

// The make-up lookups share one read transaction; it ends with the run, however the run
// ends, and the host can write again.
TEST_F(MonthlyEngineTest, TheRunLeavesTheDatabaseFreeForWriters) {
  MakeDatabase(Month({"0012"}));
  WriteTemplate();
  // A second, writable connection plays the host, separate from the one the report reads through.
  Ref<ado::Connection> writer = ado::Connection::Create();
  writer->Open("Provider=SQLite;Data Source=" + folder.path + "/host.db", /*readOnly=*/false);
  const std::string insert =
      "INSERT INTO Ex_Rest (ID, EmpID, WorkDate, RestDate) VALUES (1, '0012', '2024-05-04', "
      "'2024-05-10')";

  ASSERT_EQ(Export({"0012"}), 1) << FirstBoxText();
  writer->Execute(insert);  // "database is locked" while a transaction is left open
  // Closes the first report's workbook before a second run writes to the same path.
  excel::Desktop::Instance().CloseAll();

  // The first lookup fails, inside the transaction.
  writer->Execute("DROP TABLE Ex_Rest");
  fsys::remove(request.OutputPath);
  boxes.toolkit->ClearRecord();
  EXPECT_EQ(Export({"0012"}), -1);
  EXPECT_EQ(FirstBoxText().rfind("-2147217900:", 0), 0u) << FirstBoxText();
  EXPECT_NE(FirstBoxText().find("no such table: Ex_Rest"), std::string::npos) << FirstBoxText();
  // These writes are the check itself: a transaction left open by the failed run would make them
  // fail as locked.
  writer->Execute("CREATE TABLE Ex_Rest (ID INTEGER, EmpID TEXT, WorkDate DATE, RestDate DATE)");
  writer->Execute(insert);
}

TEST_F(MonthlyEngineTest, ThePreviewOptionSavesShowsAndClosesTheWindow) {
  TemplateDesign design;
  design.preview = "是";
  MakeDatabase(Month({"0012"}));
  WriteTemplate(design);
  std::vector<std::string> previews;
  // The handler runs in the middle of the export, so loading the file here shows what was on disk
  // at the moment of the preview: the report and the template sheet.
  excel::SetPrintPreviewHandler([&](const excel::Worksheet& s) {
    previews.push_back(s.Name());
    EXPECT_TRUE(xls::LoadWorkbook(request.OutputPath)->SheetCount() == 2) << "saved before";
  });
  const Int16 result = Export({"0012"});
  // Reset before the ASSERT, which may leave the test early, because the handler refers to a local
  // vector.
  excel::SetPrintPreviewHandler(nullptr);
  ASSERT_EQ(result, 1) << FirstBoxText();
  EXPECT_EQ(previews, std::vector<std::string>{"考勤月报表"});
  EXPECT_TRUE(excel::Desktop::Instance().Workbooks().empty()) << "its window was closed";
  auto saved = xls::LoadWorkbook(request.OutputPath);
  EXPECT_EQ(saved->Sheet(0).name(), "考勤月报表");
  EXPECT_EQ(Show(saved->Sheet(0), 2, 2), "0012") << "saved before the preview";
}

// With the preview option the report is saved before the preview too; a save that fails
// (the disk full, here a file size limit the template's copy stays under) ends the run in the
// failure box instead of passing silently, and nothing is previewed or left behind.
TEST_F(MonthlyEngineTest, APreviewedReportThatCannotBeSavedFailsInTheBox) {
  TemplateDesign design;
  design.preview = "是";
  MakeDatabase(Month({"0012"}));
  WriteTemplate(design);
  // Room for the template's copy plus 512 bytes, which the finished report must exceed for the
  // save to fail.
  const rlim_t limit = Bytes(request.TemplatePath).size() + 512;
  bool previewed = false;
  excel::SetPrintPreviewHandler([&](const excel::Worksheet&) { previewed = true; });
  // Runs in a child process because the lowered limit would otherwise hold for the tests that
  // follow. Ignoring SIGXFSZ turns an oversized write into an error instead of ending the process.
  const int status = fs::InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 90;
    // Each exit code names the check that failed: 90 for the limit itself, 1 for the result, 2 for
    // the box, 3 for a preview. The child's own expectations would not reach the parent.
    if (Export({"0012"}) != -1) return 1;
    if (FirstBoxText().rfind("61:Disk full: " + request.OutputPath, 0) != 0) return 2;
    if (previewed) return 3;
    return 0;
  });
  excel::SetPrintPreviewHandler(nullptr);
  EXPECT_EQ(status, 0);
  // The child worked in the same folder on disk, so the parent can see whatever it left there.
  EXPECT_TRUE(fsys::is_empty(folder.path + "/Excel"));
}

}  // namespace
}  // namespace kq::testing
