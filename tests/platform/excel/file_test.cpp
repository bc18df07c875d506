/*
 * Saves workbooks to real files, opens them again and checks the result from two sides: through
 * the application's own object model and through a Python script that reads the file with xlrd.
 * Each test works in a folder that the fixture makes before it and deletes after it. The file on
 * disk is the shared state, so a test has to save, and often close, before it looks at the file.
 * Error cases compare the raised number: 53 for a file that does not exist, 1004 for the other
 * refusals.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "excel_fixture.h"
#include "platform/excel/constants.h"
#include "platform/excel/desktop.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/workbooks.h"
#include "tests/support/test_paths.h"

namespace kq::excel {
namespace {

namespace fs = std::filesystem;

class Files : public ExcelTest {
 protected:
  void SetUp() override {
    ExcelTest::SetUp();
    // The process id and the test name in the path keep parallel runs and neighbouring tests out
    // of each other's files.
    dir = fs::temp_directory_path() / ("kq_excel_files_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The base class quits the application first, so the folder is deleted only once no workbook
    // in it is in use.
    ExcelTest::TearDown();
    fs::remove_all(dir);
  }
  // What the independent reader sees, one fact a line.
  std::set<std::string> ReadWithXlrd(const fs::path& file) {
    // 2>&1 sends Python's error text into the same pipe, so a traceback ends up in `lines` and is
    // printed by the exit status check below. The set drops order and duplicates: callers can ask
    // whether a fact is present, not where or how often.
    std::string command = "/usr/bin/python3 " + kq::test::SourceDir() +
                          "/tests/platform/excel/fixtures/read_with_xlrd.py '" +
                          file.string() + "' 2>&1";
    std::set<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    // With no pipe the set is empty, so a caller looking for a fact fails there.
    if (!pipe) return lines;
    std::array<char, 4096> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) {
      std::string line = buffer.data();
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.insert(line);
    }
    EXPECT_EQ(pclose(pipe), 0) << "the reader failed: " << ::testing::PrintToString(lines);
    return lines;
  }
  fs::path dir;
};

// A report built through the members the engines use, saved and read by xlrd.
TEST_F(Files, WhatTheEnginesWriteIsWhatAnotherReaderSees) {
  sheet.SetName("模版");
  sheet.Cells(1, 1).SetValue(Variant("考勤月报表"));
  sheet.Range("A1:D1").Merge();
  // A text that looks like a number is stored as one: "12" is read back as num:12, while "0012"
  // and "08:01" below remain texts.
  sheet.Cells(3, 1).SetValue(Variant("12"));
  sheet.Cells(3, 4).SetValue(Variant("0012"));  // an employee number: stays a text
  sheet.Cells(3, 2).SetValue(Variant(Date::FromYmd(2024, 5, 3)));
  sheet.Cells(3, 3).SetValue(Variant("08:01"));
  sheet.Cells(4, 1).SetValue(Variant(2.5));
  sheet.Cells(5, 1).SetValue(Variant("=Sum(A3:A4)"));
  sheet.Rows(3).SetRowHeight(20);
  sheet.Columns(2).SetColumnWidth(12);
  // The copied row goes in at row 3 and the old row 3 becomes row 4, so both hold 12 and 0012. The
  // 2.5 moves from row 4 to 5 and the sum from A5 to A6, its range going from A3:A4 to A4:A5.
  sheet.Rows(3).Copy();
  sheet.Rows(3).Insert(Variant(xlShiftDown));  // inserted at its first row: the sum moves
  // Set after the insert, so the row shift does not touch it. The mixed form A1:$D6 is read back
  // fully absolute, as $A$1:$D$6.
  sheet.PageSetup().SetPrintArea(Variant("A1:$D6"));
  sheet.PageSetup().SetPrintTitleRows(Variant("$1:$2"));
  sheet.HPageBreaks().Add(sheet.Range("A4"));
  // The copy is placed before its source and becomes the active sheet, so the SetName below names
  // the copy and not the template. It brings the cells and the print area along, which the last
  // two facts check.
  sheet.Copy(sheet);
  book.ActiveSheet().SetName("考勤月报表");
  fs::path file = dir / "report.xls";
  book.SaveAs(file.string());
  EXPECT_EQ(book.Name(), "report.xls");

  std::set<std::string> seen = ReadWithXlrd(file);
  // Heights are in twentieths of a point, so 20 points give 400. Name ranges count from 0 and
  // exclude their end: 0:6:0:4 is A1:D6, and 0:2:0:256 is rows 1 to 2 over all 256 columns of an
  // .xls sheet.
  for (const std::string& fact : {
           std::string("sheets=考勤月报表|模版|Sheet2|Sheet3"),
           std::string("cell=模版!1,1=text:考勤月报表"),
           std::string("cell=模版!3,1=num:12"),
           std::string("cell=模版!4,1=num:12"),
           std::string("cell=模版!3,4=text:0012"),
           std::string("cell=模版!4,4=text:0012"),
           std::string("cell=模版!3,2=date:2024-5-3"),
           std::string("cell=模版!3,3=text:08:01"),
           std::string("cell=模版!5,1=num:2.5"),
           std::string("merged=模版!1,1,1,4"),
           std::string("height=模版!3=400"),
           std::string("height=模版!4=400"),
           std::string("width=模版!2=3254"),
           std::string("break=模版!4"),
           std::string("name=模版|Print_Area|0:6:0:4"),
           std::string("name=模版|Print_Titles|0:2:0:256"),
           std::string("name=考勤月报表|Print_Area|0:6:0:4"),
           std::string("cell=考勤月报表!4,1=num:12"),
       })
    EXPECT_TRUE(seen.count(fact)) << fact << "\nseen:\n" << ::testing::PrintToString(seen);

  // And our own reader gives back what was written.
  Workbook again = app->Workbooks().Open(file.string());
  EXPECT_TRUE(app->ActiveWorkbook() == again);
  Worksheet tpl = again.Worksheets(Variant("模版"));
  EXPECT_EQ(tpl.Cells(6, 1).Formula(), "=SUM(A4:A5)");
  EXPECT_EQ(tpl.Cells(3, 2).Value().type(), VarType::Date);
  EXPECT_EQ(tpl.PageSetup().PrintArea(), "$A$1:$D$6");
  EXPECT_EQ(tpl.PageSetup().PrintTitleRows(), "$1:$2");
  EXPECT_EQ(again.ActiveSheet().Name(), "考勤月报表");
}

TEST_F(Files, OpeningWhatIsNotThereOrNotAWorkbook) {
  EXPECT_EQ(ErrorOf([&] { app->Workbooks().Open((dir / "missing.xls").string()); }), 53);
  fs::path text = dir / "notes.xls";
  std::ofstream(text) << "not a workbook";
  try {
    app->Workbooks().Open(text.string());
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_NE(e.description().find("notes.xls"), std::string::npos) << e.description();
  }
  // Neither failed Open may leave a half-opened workbook in the collection.
  EXPECT_EQ(app->Workbooks().Count(), 1) << "only the fixture's book";
}

TEST_F(Files, SaveWritesBackToTheOpenedFileAndNamesMustDiffer) {
  fs::path file = dir / "out.xls";
  book.SaveAs(file.string());
  // A second application is needed because the first one still has out.xls open as `book`.
  Ref<Application> other = Application::Create();
  Workbook opened = other->Workbooks().Open(file.string());
  opened.ActiveSheet().Cells(2, 2).SetValue(Variant("changed"));
  opened.Save();
  EXPECT_TRUE(other->Workbooks().Open(file.string()) == opened) << "the same file: the same book";
  fs::create_directories(dir / "sub");
  fs::copy_file(file, dir / "sub" / "out.xls");
  // The path differs but the name out.xls is already open in this application, and two open
  // workbooks may not share a name.
  EXPECT_EQ(ErrorOf([&] { other->Workbooks().Open((dir / "sub" / "out.xls").string()); }), 1004);
  other->Quit();
  std::set<std::string> seen = ReadWithXlrd(file);
  EXPECT_TRUE(seen.count("cell=Sheet1!2,2=text:changed")) << ::testing::PrintToString(seen);
}

TEST_F(Files, TheDesktopSavesWhatTheUserHolds) {
  fs::path file = dir / "handed.xls";
  book.SaveAs(file.string());
  {
    // The block drops the test's own references before SaveAll, so the visible application must
    // outlive them. The fixture's book has the same path but no 42, so finding 42 in the file
    // shows that this report was the one written.
    Ref<Application> engine = Application::Create();
    Workbook report = engine->Workbooks().Open(file.string());
    report.ActiveSheet().Cells(1, 1).SetValue(Variant(42.0));
    engine->SetVisible(true);
  }
  excel::Desktop::Instance().SaveAll();
  excel::Desktop::Instance().CloseAll();
  EXPECT_TRUE(ReadWithXlrd(file).count("cell=Sheet1!1,1=num:42"));
}

// A workbook opens by what the file holds, whatever its name says, and Save writes the format
// it came in; SaveAs writes the format its new name asks for.
TEST_F(Files, OpenAndSaveKeepTheFormatOfTheFile) {
  auto head = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::string bytes(4, '\0');
    in.read(bytes.data(), 4);
    return bytes;
  };
  // The explicit length 4 matches the four bytes `head` reads: a zip package starts with the first
  // signature, a compound .xls file with the second.
  const std::string zip("PK\3\4", 4), compound("\xD0\xCF\x11\xE0", 4);
  sheet.Cells(1, 1).SetValue(Variant("kept"));
  sheet.Cells(2, 1).SetValue(Variant("=1+2"));
  const fs::path xlsx = dir / "book.xlsx";
  book.SaveAs(xlsx.string());
  EXPECT_EQ(head(xlsx), zip);
  // Closing matters: opening a file that is already open returns the open book, and the loop below
  // would then test memory instead of the file.
  book.Close(Variant());
  // A package misnamed .xls is still read as the package it is, and saved as one.
  const fs::path misnamed = dir / "misnamed.xls";
  fs::copy_file(xlsx, misnamed);
  for (const fs::path& file : {xlsx, misnamed}) {
    Workbook opened = app->Workbooks().Open(file.string());
    EXPECT_EQ(opened.ActiveSheet().Cells(1, 1).Value().ToString(), "kept");
    opened.ActiveSheet().Cells(3, 1).SetValue(Variant(4.0));
    opened.Save();
    EXPECT_EQ(head(file), zip) << file;
    opened.Close(Variant());
  }
  Workbook again = app->Workbooks().Open(xlsx.string());
  EXPECT_EQ(again.ActiveSheet().Cells(3, 1).Value().ToDouble(), 4.0);
  // The upper-case extensions here and below check that the format is chosen without regard to
  // case.
  const fs::path xls = dir / "copy.XLS";
  again.SaveAs(xls.string());
  EXPECT_EQ(head(xls), compound);
  // A plain Save after SaveAs must stay with the new format, not return to the .xlsx the book was
  // opened from.
  again.Save();
  EXPECT_EQ(head(xls), compound);
  const fs::path back = dir / "back.XLSX";
  again.SaveAs(back.string());
  EXPECT_EQ(head(back), zip);
}

// What a cell may hold is what the format it will be saved in holds: .xls refuses a formula
// past column IV where it is written, an .xlsx package keeps it; neither takes a text longer
// than a cell holds.
TEST_F(Files, CellsAreRefusedByTheLimitsOfTheFormatTheyWillBeSavedIn) {
  // IW is column 257, one past IV, the last column of .xls.
  const Variant pastIv("=Sum(IW3:IW41)");
  EXPECT_EQ(ErrorOf([&] { sheet.Cells(1, 1).SetValue(pastIv); }), 1004) << "a new workbook is .xls";
  // SaveAs changes the format of the open workbook itself, so the assignment refused just above is
  // now accepted on the same sheet.
  book.SaveAs((dir / "wide.xlsx").string());
  sheet.Cells(1, 1).SetValue(pastIv);
  EXPECT_EQ(sheet.Cells(1, 1).Formula(), "=Sum(IW3:IW41)");
  // A cell holds at most 32,767 characters; this text is one longer, so .xlsx refuses it too.
  EXPECT_EQ(ErrorOf([&] { sheet.Cells(2, 1).SetValue(Variant(std::string(32768, 'x'))); }), 1004);
  book.Save();
  book.Close(Variant());
  Workbook opened = app->Workbooks().Open((dir / "wide.xlsx").string());
  EXPECT_EQ(opened.ActiveSheet().Cells(1, 1).Formula(), "=Sum(IW3:IW41)");
  EXPECT_EQ(ErrorOf([&] { opened.SaveAs((dir / "narrow.xls").string()); }), 1004)
      << "saving it as .xls still refuses it";
}

}  // namespace
}  // namespace kq::excel
