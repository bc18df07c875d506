/*
 * Checks how long applications, workbooks and the handles to them live, and what they share across
 * the process. An application is reached directly or through late-bound calls and hands out
 * Workbook, Worksheet and Range handles that can outlast the workbook they refer to. Making it
 * visible lets the Desktop hold it as well, so it can outlive the caller's reference. The Desktop,
 * the clipboard and the print preview handler are process-wide, so the fixture resets them around
 * the tests.
 */
#include <gtest/gtest.h>

#include "platform/basic/runtime_error.h"
#include "platform/com/create_object.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/desktop.h"
#include "platform/excel/print_preview.h"
#include "platform/excel/window.h"
#include "platform/excel/worksheet.h"
#include "tests/platform/excel/excel_fixture.h"

namespace kq::excel {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared here as well as in TearDown, because another suite in the same process may have left
    // cells or applications behind.
    EmptyClipboard();
    excel::Desktop::Instance().CloseAll();
  }
  void TearDown() override {
    EmptyClipboard();
    excel::Desktop::Instance().CloseAll();
    // A handler may capture local variables of its test by reference, so it must be gone before a
    // later test previews a sheet.
    SetPrintPreviewHandler(nullptr);
  }
};

TEST_F(ApplicationTest, CreateObjectGivesTheApplication) {
  for (const char* progId : {"Excel.Application", "excel.application"}) {
    Ref<com::IDispatch> obj = com::CreateObject(progId);
    ASSERT_TRUE(obj) << progId;
    Ref<Application> app = QueryAs<Application>(obj);
    ASSERT_TRUE(app) << "the C++ face is recovered from the automation object";
    EXPECT_FALSE(app->Visible()) << "created by automation: hidden";
    EXPECT_EQ(app->Workbooks().Count(), 0);
    // Late binding reaches the same object.
    com::CallByName(obj, "Visible", com::InvokeKind::PropertyPut, {com::Arg::ByVal(true)});
    EXPECT_TRUE(app->Visible());
    EXPECT_TRUE(com::CallByName(obj, "visible", com::InvokeKind::PropertyGet).ToBool());
    com::CallByName(obj, "Quit", com::InvokeKind::Method);
    EXPECT_TRUE(app->HasQuit());
    EXPECT_EQ(ErrorOf([&] { com::CallByName(obj, "Calculate", com::InvokeKind::Method); }), 438);
  }
  // Both temporary references live until the comparison is done, so the second object cannot reuse
  // the first one's address.
  EXPECT_NE(Application::Create().get(), Application::Create().get());
}

TEST_F(ApplicationTest, ActiveWorkbookIsTheLastOpenedAndWindowCloseClosesIt) {
  Ref<Application> app = Application::Create();
  EXPECT_FALSE(app->ActiveWorkbook());
  EXPECT_FALSE(app->ActiveWindow());
  Workbook first = app->Workbooks().Add();
  Workbook second = app->Workbooks().Add();
  EXPECT_EQ(second.Name(), "Book2");
  EXPECT_TRUE(app->ActiveWorkbook() == second);
  first.Activate();
  EXPECT_TRUE(app->ActiveWorkbook() == first);
  // Closing the window closes the active workbook, here the first, and the one that remains
  // becomes active.
  app->ActiveWindow().Close();
  EXPECT_TRUE(first.IsClosed());
  EXPECT_TRUE(app->ActiveWorkbook() == second);
  EXPECT_EQ(app->Workbooks().Count(), 1);
  EXPECT_EQ(app->Workbooks().Item(Variant("book2")).Name(), "Book2");
  // The number is a position, not the digit in the name: Book2 is now the only workbook, so
  // position 2 does not exist.
  EXPECT_EQ(ErrorOf([&] { app->Workbooks().Item(Variant(int32_t{2})); }), 9);
  app->Workbooks().Close();
  EXPECT_EQ(app->Workbooks().Count(), 0);
  EXPECT_TRUE(second.IsClosed());
  app->Quit();
}

TEST_F(ApplicationTest, HandlesOfClosedWorkbooksAndEmptyHandlesRaise) {
  Ref<Application> app = Application::Create();
  Workbook book = app->Workbooks().Add();
  Worksheet sheet = book.ActiveSheet();
  Range cell = sheet.Cells(1, 1);
  // From here the kept handles refer to a closed workbook and raise 1004, whereas handles that
  // never referred to anything raise 91.
  book.Close();
  EXPECT_EQ(ErrorOf([&] { cell.SetValue(Variant(1.0)); }), 1004);
  EXPECT_EQ(ErrorOf([&] { sheet.Name(); }), 1004);
  EXPECT_EQ(ErrorOf([&] { book.ActiveSheet(); }), 1004);
  EXPECT_EQ(ErrorOf([&] { Workbook().Name(); }), 91);
  EXPECT_EQ(ErrorOf([&] { Worksheet().Cells(1, 1); }), 91);
  EXPECT_EQ(ErrorOf([&] { Range().Value(); }), 91);
  // With no workbook open, ActiveWindow itself succeeds but returns an empty handle; the error
  // comes from Close.
  EXPECT_EQ(ErrorOf([&] { app->ActiveWindow().Close(); }), 91);
  app->Quit();
  EXPECT_EQ(ErrorOf([&] { app->Workbooks(); }), 1004);
}

TEST_F(ApplicationTest, SavingANewWorkbookNeedsAName) {
  Ref<Application> app = Application::Create();
  Workbook book = app->Workbooks().Add();
  EXPECT_EQ(ErrorOf([&] { book.Save(); }), 1004);
  // Closing with true saves first. The workbook has no file name yet, so the save fails and the
  // close must not go ahead.
  EXPECT_EQ(ErrorOf([&] { book.Close(Variant(true)); }), 1004);
  EXPECT_FALSE(book.IsClosed()) << "a failed save closes nothing";
  app->Quit();
}

TEST_F(ApplicationTest, VisibleHandsTheApplicationToTheDesktop) {
  excel::Desktop& desktop = excel::Desktop::Instance();
  Workbook kept;
  {
    Ref<Application> app = Application::Create();
    Workbook book = app->Workbooks().Add();
    book.ActiveSheet().Cells(1, 1).SetValue(Variant("unsaved"));
    app->SetVisible(true);
    // Showing it a second time must not list it twice on the Desktop.
    app->SetVisible(true);
    EXPECT_EQ(desktop.Applications().size(), 1u);
  }
  // The engine's references are gone; the user still has the workbook.
  ASSERT_EQ(desktop.Workbooks().size(), 1u);
  // The block has dropped the test's references, so the application lives on only because the
  // Desktop holds it.
  kept = desktop.Workbooks()[0];
  EXPECT_EQ(kept.ActiveSheet().Cells(1, 1).Value().ToString(), "unsaved");
  desktop.CloseAll();
  EXPECT_TRUE(desktop.Applications().empty());
  // Holding a handle does not keep a workbook open once the Desktop closes everything.
  EXPECT_TRUE(kept.IsClosed());
}

TEST_F(ApplicationTest, AnApplicationNobodyHoldsClosesItsWorkbooks) {
  Workbook book;
  {
    Ref<Application> app = Application::Create();
    // The handle declared outside the block is the only thing left that keeps this application
    // alive after it.
    book = app->Workbooks().Add();
  }
  EXPECT_FALSE(book.IsClosed()) << "the handle keeps its application";
  Ref<Application> app = Application::Create();
  app->SetVisible(true);
  // Hiding removes the application from the Desktop, but the local reference keeps it usable for
  // the steps that follow.
  app->SetVisible(false);
  EXPECT_TRUE(excel::Desktop::Instance().Applications().empty()) << "taken back from the user";
  Workbook orphan = app->Workbooks().Add();
  app->Quit();
  EXPECT_TRUE(orphan.IsClosed());
}

TEST_F(ApplicationTest, QuitLeavesTheDesktop) {
  Ref<Application> app = Application::Create();
  app->Workbooks().Add();
  app->SetVisible(true);
  app->Quit();
  EXPECT_TRUE(excel::Desktop::Instance().Applications().empty());
  EXPECT_TRUE(excel::Desktop::Instance().Workbooks().empty());
  // Quitting is final: the object still exists through the reference but cannot be shown again.
  EXPECT_EQ(ErrorOf([&] { app->SetVisible(true); }), 1004);
}

TEST_F(ApplicationTest, TheClipboardIsOneForTheWholeProcess) {
  Ref<Application> a = Application::Create();
  Ref<Application> b = Application::Create();
  Worksheet source = a->Workbooks().Add().ActiveSheet();
  Worksheet target = b->Workbooks().Add().ActiveSheet();
  source.Cells(1, 1).SetValue(Variant(42.0));
  // CutCopyMode gives False when nothing is copied and the number xlCopy after a copy, so its type
  // depends on the state.
  EXPECT_EQ(a->CutCopyMode().ToBool(), false);
  source.Range("A1").Copy();
  // The copy was made in one application and is seen by the other, and the paste below crosses
  // between them too.
  EXPECT_EQ(b->CutCopyMode().ToInt32(), xlCopy);
  target.Paste(target.Range("B2"));
  EXPECT_EQ(target.Cells(2, 2).Value().ToDouble(), 42.0);
  EmptyClipboard();
  EXPECT_FALSE(excel::Clipboard::Instance().HoldsCells());
  EXPECT_EQ(a->CutCopyMode().ToBool(), false);
  a->Quit();
  b->Quit();
}

TEST_F(ApplicationTest, PrintPreviewUsesTheToolkitsHandlerWhenThereIsOne) {
  Ref<Application> app = Application::Create();
  Worksheet sheet = app->Workbooks().Add().ActiveSheet();
  sheet.PrintPreview();  // headless: returns at once
  std::string shown;
  // Captures the local string by reference, which is valid here because PrintPreview calls the
  // handler before it returns.
  SetPrintPreviewHandler([&](const Worksheet& s) { shown = s.Name(); });
  sheet.PrintPreview();
  EXPECT_EQ(shown, "Sheet1");
  app->Quit();
}

}  // namespace
}  // namespace kq::excel
