// The engines' frame on real files: a template written as .xls, the spreadsheet application
// reached through CreateObject, and the headless toolkit answering the boxes.
#include "template/engine_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "module/flavour.h"
#include "module/res_string.h"
#include "platform/com/create_object.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/desktop.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/range.h"
#include "platform/ui/edition.h"
#include "platform/ui/progress_bar.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"
#include "tests/module/fake_host.h"
#include "tests/platform/fs/fs_fixture.h"

namespace kq::testing {
namespace {

namespace fsys = std::filesystem;
using common::EngineEndings;
using common::EngineRun;

// With no function as the last member, a failure is shown in the default form, the error number, a
// colon and the description.
const EngineEndings kMonthly{1032, 1033, nullptr};

// Each test gets a temporary folder with a real template in Model and an empty Excel folder for
// the output. A test builds an EngineRun on the request and usually passes its steps to Guarded,
// which turns a thrown error into a box and the result -1. The headless toolkit records the boxes,
// so a test can read them afterwards.
class EngineRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::SetFlavour(common::Flavour::Monthsheet);
    ui::SetEdition(ui::Edition::Simplified);
    // The desktop is shared by the whole process. An application left by an earlier test would
    // break the checks that none is running.
    excel::Desktop::Instance().CloseAll();
    excel::RegisterApplicationClass();
    fsys::create_directories(folder.path + "/Model");
    fsys::create_directories(folder.path + "/Excel");
    request.TemplatePath = folder.path + "/Model/考勤月报表.xls";
    request.OutputPath = folder.path + "/Excel/考勤月报表_20240131093005_2.xls";
    request.ProgressBar = bar.get();
    bar->SetVisible(false);
    WriteTemplate(request.TemplatePath);
  }
  void TearDown() override {
    excel::EmptyClipboard();
    excel::Desktop::Instance().CloseAll();
    // The edition is a process-wide setting too, so the override is taken back for the tests that
    // follow.
    ui::SetEdition(std::nullopt);
  }

  // A template with a marked cell, a second sheet and landscape A3 paper on its first sheet.
  static void WriteTemplate(const std::string& path, const std::string& otherSheet = "备注") {
    workbook::Workbook book;
    workbook::Worksheet& s = book.AddSheet("考勤月报表");
    s.SetValue(1, 1, workbook::CellValue(std::string("[工号]")));
    // Making the report sheet deletes rows 1 to 200, so this value must turn up in row 50 there.
    // It shows that the rows below move up and are not lost.
    s.SetValue(250, 1, workbook::CellValue(std::string("below the deleted rows")));
    // The model stores widths in 1/256 of a character, so this is a column 12 characters wide.
    s.MutableColumn(2).width256 = 12 * 256;
    s.MutableColumn(2).customWidth = true;
    s.pageSetup.paperSize = excel::xlPaperA3;
    s.pageSetup.landscape = true;
    // Both names refer to rows that are deleted on the report sheet, which would leave them
    // without a target unless they are restored.
    book.names.push_back({"Print_Titles", 0, "考勤月报表!$1:$2", false, true});
    book.names.push_back({"工号格", 0, "考勤月报表!$A$1", false, false});
    book.AddSheet(otherSheet);
    book.activeSheet = 0;
    xls::SaveWorkbook(book, path);
  }
  // A file that cannot be opened reads as an empty string, so comparing with known content also
  // shows that the file is there.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Reads the file back from disk instead of asking the open workbook, so it shows what was really
  // saved. A missing cell and one that holds no text both give an empty string. The sheet counts
  // from 0, the cell from 1.
  static std::string A1(const std::string& path, int sheet = 0) {
    auto book = xls::LoadWorkbook(path);
    const workbook::Cell* c = book->Sheet(sheet).FindCell(1, 1);
    const std::string* text = c ? std::get_if<std::string>(&c->value) : nullptr;
    return text ? *text : std::string();
  }
  std::vector<std::string> Boxes() const { return boxes.Boxes(); }
  std::string FailureBox(const std::string& text) const { return "提示信息|" + text + "|0"; }

  TempFolder folder;
  ScopedHeadless boxes;
  Ref<ui::ProgressBar> bar = ui::ProgressBar::Create();
  common::ExportRequest request;
};

TEST_F(EngineRunTest, AMissingTemplateIsShownWithItsPathAndNothingIsCreated) {
  fsys::remove(request.TemplatePath);
  fsys::create_directories(request.TemplatePath + ".d");
  // The second path exists but is a folder, so it must be refused as a template just like the path
  // with nothing there.
  for (const std::string& path : {request.TemplatePath, request.TemplatePath + ".d"}) {
    request.TemplatePath = path;
    // A text from an earlier run is planted here, so the empty value below shows that the run
    // clears it.
    request.LastErrorText = "left from before";
    boxes.toolkit->ClearRecord();
    EngineRun run(request, kMonthly);
    const Int16 result = run.Guarded([&]() -> Int16 {
      if (!run.TemplateExists()) return common::kRunFailed;
      ADD_FAILURE() << "went on without a template";
      return 0;
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(request.LastErrorText, "");
    ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
    const ui::ShownBox& box = boxes.toolkit->Shown()[0];
    EXPECT_EQ(box.text, common::ResString(1025) + "\n" + path);
    EXPECT_EQ(box.title, "提示信息");
    EXPECT_EQ(box.buttons, ui::MsgBoxButtons::OKOnly);
  }
  EXPECT_EQ(fsys::exists(request.OutputPath), false);
  EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
}

// The template is copied under a hidden name; the report's own name is written once, with
// the filled workbook, and replaces an earlier file there only then.
TEST_F(EngineRunTest, TheCopyIsHiddenUntilTheFilledWorkbookIsSavedUnderTheReportsName) {
  std::ofstream(request.OutputPath) << "an earlier output";
  const std::string tpl = Bytes(request.TemplatePath);
  EngineRun run(request, kMonthly);
  run.OpenCopy();
  EXPECT_FALSE(run.Application().Visible());
  const std::string hidden = run.Workbook().FullName();
  // The hidden file lies in the output folder and is named with a leading dot, the report's name
  // and a .tmp- ending. Searching backwards from position 0 tests only whether the name starts
  // this way, since the rest varies.
  EXPECT_EQ(hidden.rfind(folder.path + "/Excel/.考勤月报表_20240131093005_2.xls.tmp-", 0), 0u)
      << hidden;
  EXPECT_EQ(Bytes(hidden), tpl);
  EXPECT_EQ(Bytes(request.OutputPath), "an earlier output");
  EXPECT_EQ(run.TemplateSheet().Name(), "考勤月报表");

  run.TemplateSheet().Cells(1, 1).SetValue(Variant("filled"));
  run.SaveReport();
  EXPECT_EQ(A1(request.OutputPath), "filled");
  // After the save the open workbook goes by the report's name, so a later save by the user goes
  // to the report and not to the hidden copy.
  EXPECT_EQ(run.Workbook().FullName(), request.OutputPath);
  EXPECT_EQ(fs::FolderListing(folder.path + "/Excel"),
            std::vector<std::string>{"考勤月报表_20240131093005_2.xls"})
      << "the hidden copy is gone";
  EXPECT_EQ(Bytes(request.TemplatePath), tpl) << "the user's template is only read";
}

// An export that ends without a report leaves nothing under the report's name, and no
// hidden copy either.
TEST_F(EngineRunTest, EarlyEndingsLeaveNoFileAndQuitTheApplication) {
  for (bool noRows : {false, true}) {
    SCOPED_TRACE(noRows ? "no rows" : "missing mark");
    EngineRun run(request, kMonthly);
    Ref<excel::Application> app;
    const Int16 result = run.Guarded([&]() -> Int16 {
      run.OpenCopy();
      // A second reference keeps the application object alive after the run has let go of it, so
      // that it can still be asked whether it has quit.
      app = Ref<excel::Application>::Share(&run.Application());
      run.TemplateSheet().Cells(1, 1).SetValue(Variant(""));  // what a scan empties
      return noRows ? run.EndNoRows() : run.EndWithoutReport();
    });
    EXPECT_EQ(result, -1);
    // Having no rows is told to the caller through this text, without a box. The ending without a
    // report leaves it empty, and neither ending shows a box of its own.
    EXPECT_EQ(request.LastErrorText, noRows ? "没有纪录可输出！" : "");
    EXPECT_TRUE(app->HasQuit());
    EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
    EXPECT_TRUE(fs::FolderListing(folder.path + "/Excel").empty());
    EXPECT_TRUE(boxes.toolkit->Shown().empty());
  }
}

TEST_F(EngineRunTest, AFailureShowsItsNumberThenClosesUnsavedAndQuits) {
  EngineRun run(request, kMonthly);
  Ref<excel::Application> app;
  const Int16 result = run.Guarded([&]() -> Int16 {
    run.OpenCopy();
    app = Ref<excel::Application>::Share(&run.Application());
    run.TemplateSheet().Cells(1, 1).SetValue(Variant("changed"));
    // The error comes after the copy was opened and changed, so the run has a workbook to discard
    // and an application to quit.
    throw RuntimeError(ErrorNumber::kTypeMismatch);
  });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(request.LastErrorText, "");
  EXPECT_EQ(Boxes(), std::vector<std::string>{FailureBox("13:Type mismatch")});
  // A failure box offers OK and Cancel, unlike the box for a missing template, which has OK only.
  EXPECT_EQ(boxes.toolkit->Shown()[0].buttons, ui::MsgBoxButtons::OKCancel);
  EXPECT_TRUE(app->HasQuit()) << "no hidden instance keeps the output open";
  EXPECT_TRUE(fs::FolderListing(folder.path + "/Excel").empty()) << "neither a report nor its copy";
}

// The save is part of the export: a disk that fills up while the report is written ends
// the run in the failure box, with the earlier output as it was and no copy left.
TEST_F(EngineRunTest, ASaveThatFailsFailsTheRun) {
  std::ofstream(request.OutputPath) << "an earlier output";
  const std::string excelFolder = folder.path + "/Excel";
  // The file size limit holds for a whole process, so it is lowered in a child and the tests after
  // this one can still write. The signal is ignored because by default it would end the child;
  // ignored, the write fails with an error the run can report. The child's result from 1 to 4
  // tells which check failed.
  const int status = fs::InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    EngineRun run(request, kMonthly);
    const Int16 result = run.Guarded([&]() -> Int16 {
      run.OpenCopy();
      // The text of 20000 characters makes the report larger than the 8192 bytes allowed below.
      run.TemplateSheet().Cells(1, 1).SetValue(Variant(std::string(20000, 'x')));
      // The copy is made; the report, larger than the limit, cannot be.
      rlimit limit{8192, 8192};
      // If the limit cannot be set, the 90 returned here is not -1, so the child ends with 1 and
      // the test fails instead of passing without a full disk.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return Int16(90);
      run.SaveReport();
      return 2;
    });
    if (result != -1) return 1;
    if (boxes.toolkit->Shown().size() != 1) return 2;
    if (boxes.toolkit->Shown()[0].text.rfind("61:Disk full: " + request.OutputPath, 0) != 0)
      return 3;
    if (!excel::Desktop::Instance().Applications().empty()) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Bytes(request.OutputPath), "an earlier output");
  EXPECT_EQ(fs::FolderListing(excelFolder), std::vector<std::string>{"考勤月报表_20240131093005_2.xls"});
}

TEST_F(EngineRunTest, FailuresBeforeTheApplicationStartsAreShownTheSameWay) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int number;
  } cases[] = {
      {"output folder missing", [&] { fsys::remove_all(folder.path + "/Excel"); }, 76},
      {"read-only output folder",
       [&] { fsys::permissions(folder.path + "/Excel", fsys::perms::owner_write,
                               fsys::perm_options::remove); },
       70},
      {"template not a workbook", [&] { std::ofstream(request.TemplatePath) << "not a workbook"; },
       1004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case is skipped before anything is changed, so no clean-up is needed for it.
    if (::geteuid() == 0 && c.number == 70) continue;  // root writes anywhere
    boxes.toolkit->ClearRecord();
    fsys::create_directories(folder.path + "/Excel");
    c.arrange();
    // Read after the arrangement, because the last case overwrites the template itself. The check
    // below then compares with what the run was given.
    const std::string tpl = Bytes(request.TemplatePath);
    EngineRun run(request, kMonthly);
    EXPECT_EQ(run.Guarded([&]() -> Int16 {
      run.OpenCopy();
      return 0;
    }), -1);
    ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
    EXPECT_EQ(boxes.toolkit->Shown()[0].text.rfind(std::to_string(c.number) + ":", 0), 0u)
        << boxes.toolkit->Shown()[0].text;
    EXPECT_EQ(Bytes(request.TemplatePath), tpl);
    EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
    // The folder is created again before its rights are restored, as setting rights on a missing
    // path would itself fail. The template is then rewritten for the next case.
    fsys::create_directories(folder.path + "/Excel");
    fsys::permissions(folder.path + "/Excel", fsys::perms::owner_all, fsys::perm_options::add);
    WriteTemplate(request.TemplatePath);
  }
}

TEST_F(EngineRunTest, TheFailureTextCanBeTheDialectsOwn) {
  EngineEndings endings = kMonthly;
  // The function gets the error and the request, so its text can name the output path. It replaces
  // the default text, while the title of the box stays the same.
  endings.failureText = [](const RuntimeError& e, const common::ExportRequest& r) {
    return "own " + std::to_string(e.number()) + " " + r.OutputPath;
  };
  EngineRun run(request, endings);
  // Nothing has been opened yet, so Guarded must also cope with a failure when there is no
  // workbook or application to close.
  run.Guarded([&]() -> Int16 { throw RuntimeError(ErrorNumber::kPathNotFound); });
  EXPECT_EQ(Boxes(), std::vector<std::string>{FailureBox("own 76 " + request.OutputPath)});
}

TEST_F(EngineRunTest, TheReportSheetStandsInFrontOfTheRenamedTemplateSheet) {
  EngineRun run(request, kMonthly);
  run.OpenCopy();
  const double widths[] = {7.2857142857142856, 15};
  // The report sheet takes over the template sheet's name and its place at the front. The template
  // sheet is renamed and moves to second place, which pushes the third sheet on by one.
  excel::Worksheet report = run.MakeReportSheet("考勤月报表", widths);
  EXPECT_EQ(run.TemplateSheet().Name(), "模版");
  EXPECT_EQ(report.Name(), "考勤月报表");
  EXPECT_EQ(report.Index(), 1);
  EXPECT_EQ(run.TemplateSheet().Index(), 2);
  EXPECT_EQ(run.Workbook().Worksheets(3).Name(), "备注");
  EXPECT_EQ(report.Cells(1, 1).Value().ToString(), "");
  // The value from row 250 now stands in row 250 - 200 = 50.
  EXPECT_EQ(report.Cells(50, 1).Value().ToString(), "below the deleted rows")
      << "rows 1 to 200 deleted, shift up";
  EXPECT_EQ(report.Columns(1).ColumnWidth().ToDouble(), 7.2857142857142856) << "as given";
  // The width given for column 2 replaces the 12 characters it had in the template.
  EXPECT_EQ(report.Columns(2).ColumnWidth().ToDouble(), 15);
  // The template's own names, at #REF! once the rows were deleted, point at the report
  // sheet's rows again; the template sheet keeps its own.
  EXPECT_EQ(report.PageSetup().PrintTitleRows(), "$1:$2");
  EXPECT_EQ(run.TemplateSheet().PageSetup().PrintTitleRows(), "$1:$2");
  std::vector<std::string> names;
  for (const workbook::DefinedName& n : run.Workbook().Model().names)
    names.push_back(std::to_string(n.sheetScope) + " " + n.name + " " + n.formula);
  // Sorting makes the comparison independent of the order in which the workbook stores its names.
  // Each string begins with the sheet a name belongs to, counted from 0: the report is 0 and the
  // template sheet 1.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0 Print_Titles 考勤月报表!$1:$2",
                                             "0 工号格 考勤月报表!$A$1", "1 Print_Titles 模版!$1:$2",
                                             "1 工号格 模版!$A$1"}));
  EXPECT_EQ(run.TemplateSheet().Cells(1, 1).Value().ToString(), "[工号]");
}

TEST_F(EngineRunTest, ASheetAlreadyNamedLikeTheTemplateSheetFailsTheRun) {
  // The second sheet already has the name the template sheet is to be given. Two sheets of a
  // workbook cannot share one, so making the report sheet fails with error 1004.
  WriteTemplate(request.TemplatePath, "模版");
  EngineRun run(request, kMonthly);
  EXPECT_EQ(run.Guarded([&]() -> Int16 {
    run.OpenCopy();
    run.MakeReportSheet("考勤月报表", {});
    return 0;
  }), -1);
  ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
  EXPECT_EQ(boxes.toolkit->Shown()[0].text.rfind("1004:", 0), 0u)
      << boxes.toolkit->Shown()[0].text;
  EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
}

TEST_F(EngineRunTest, FinishingStepsIgnoreTheirOwnFailuresAndHandTheApplicationOver) {
  EngineRun run(request, kMonthly);
  std::vector<std::string> ran;
  const Int16 result = run.Guarded([&]() -> Int16 {
    run.OpenCopy();
    excel::Worksheet report = run.MakeReportSheet("考勤月报表", {});
    run.StartProgress(Int32(9));
    EXPECT_TRUE(bar->Visible());
    // The maximum is one more than the count passed in, so the bar at 9 of 9 records is not yet
    // full.
    EXPECT_EQ(bar->Max(), 10);
    run.SetProgress(Int32(9));
    // Cells are put on the clipboard first, otherwise the check that it was emptied would prove
    // nothing.
    run.TemplateSheet().Cells(1, 1).Copy();
    // An error inside a finishing step stays there: the next step still runs, no box is shown and
    // the run returns its own result. The same error thrown outside Finish would end the run with
    // -1.
    run.Finish([&] {
      ran.push_back("first");
      throw RuntimeError(ErrorNumber::kApplication, "refused");
    });
    run.Finish([&] { ran.push_back("second"); });
    // This decides what happens to the application when the run ends. Once shown it stays open
    // with its workbook, while the early and failed endings above make it quit.
    run.ShowApplication();
    run.EmptyClipboard();
    run.HideProgressBar();
    run.CopyPageSetup(report);
    EXPECT_EQ(report.PageSetup().PaperSize(), excel::xlPaperA3);
    EXPECT_EQ(report.PageSetup().Orientation(), excel::xlLandscape);
    return 2;
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(boxes.toolkit->Shown().empty());
  EXPECT_FALSE(bar->Visible());
  // Hiding the bar does not reset it, so the last value set remains.
  EXPECT_EQ(bar->Value(), 9);
  EXPECT_FALSE(excel::Clipboard::Instance().HoldsCells());
  const auto apps = excel::Desktop::Instance().Applications();
  ASSERT_EQ(apps.size(), 1u) << "visible and in the user's hands after the run";
  EXPECT_EQ(apps[0]->Workbooks().Count(), 1);
}

}  // namespace
}  // namespace kq::testing
