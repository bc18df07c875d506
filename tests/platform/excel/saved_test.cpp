// Workbook.Saved: true after opening and saving, false after any change a save would write,
// and set by hand; and whether the file a workbook last wrote still holds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "excel_fixture.h"
#include "platform/basic/date.h"
#include "platform/excel/constants.h"
#include "platform/excel/h_page_breaks.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/workbook_file.h"
#include "platform/excel/workbooks.h"
#include "platform/fs/file_identity.h"

namespace kq::excel {
namespace {

namespace fs = std::filesystem;
namespace fs_ = kq::fs;

// Reads in binary, so that comparisons see the exact bytes. A file that cannot be opened comes
// back as an empty string, not as an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SavedTest : public ExcelTest {
 protected:
  // Leaves a workbook that has just been saved to path, with its first sheet holding a text, a
  // number, a formula and a merged area. The edits come before SaveAs, so each test starts with
  // Saved() true and a file that matches.
  void SetUp() override {
    ExcelTest::SetUp();
    // Process id and test name together keep tests that run at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("kq_excel_saved_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left after ending early.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Something to change, move and take away.
    sheet.Cells(1, 1).SetValue(Variant("title"));
    sheet.Cells(2, 1).SetValue(Variant(7.0));
    sheet.Cells(3, 1).SetValue(Variant("=A2*2"));
    sheet.Range("A5:B5").Merge();
    path = (dir / "book.xls").string();
    book.SaveAs(path);
  }
  void TearDown() override {
    ExcelTest::TearDown();
    fs::remove_all(dir);
  }
  fs::path dir;
  // The file the fixture's workbook was saved to; tests reopen it, replace it or compare its
  // bytes.
  std::string path;
};

// One named action on a workbook and its first sheet. An action may ignore both arguments and work
// on the file instead.
struct Step {
  const char* what;
  std::function<void(Workbook&, Worksheet&)> take;
};

// A write counts as a change even if it stores the value already there, so Saved() does not depend
// on comparing contents. The last entries alter the model directly, which has to be noticed
// without any help from the sheet objects.
TEST_F(SavedTest, EveryChangeThroughTheApplicationMakesItUnsaved) {
  const Step changes[] = {
      {"a value", [](Workbook&, Worksheet& s) { s.Cells(2, 1).SetValue(Variant(8.0)); }},
      {"the same value again", [](Workbook&, Worksheet& s) { s.Cells(2, 1).SetValue(Variant(7.0)); }},
      {"a formula", [](Workbook&, Worksheet& s) { s.Range("B3").SetFormula("=A3+1"); }},
      {"a value cleared", [](Workbook&, Worksheet& s) { s.Cells(1, 1).SetValue(Variant()); }},
      {"a date and its format",
       [](Workbook&, Worksheet& s) { s.Cells(4, 4).SetValue(Variant(Date::FromYmd(2024, 1, 31))); }},
      {"rows inserted", [](Workbook&, Worksheet& s) { s.Rows(2).Insert(); }},
      {"rows deleted", [](Workbook&, Worksheet& s) { s.Rows("2:3").Delete(); }},
      {"a row's height", [](Workbook&, Worksheet& s) { s.Rows(2).SetRowHeight(30); }},
      {"a column's width", [](Workbook&, Worksheet& s) { s.Columns(2).SetColumnWidth(20); }},
      {"an outline level", [](Workbook&, Worksheet& s) { s.Rows("2:3").SetOutlineLevel(2); }},
      {"cells merged", [](Workbook&, Worksheet& s) { s.Range("C1:D1").Merge(); }},
      {"cells unmerged", [](Workbook&, Worksheet& s) { s.Range("A5:B5").UnMerge(); }},
      {"cells pasted",
       [](Workbook&, Worksheet& s) {
         s.Range("A1:A3").Copy();
         // The paste is the change here; copying alone leaves a workbook saved, as the next test
         // shows.
         s.Paste(s.Range("F1"));
       }},
      {"rows pasted in",
       [](Workbook&, Worksheet& s) {
         s.Rows("1:2").Copy();
         s.Rows(8).Insert();
       }},
      {"a sheet renamed", [](Workbook&, Worksheet& s) { s.SetName("Renamed"); }},
      {"a sheet copied", [](Workbook&, Worksheet& s) { s.Copy(s); }},
      {"another sheet activated", [](Workbook& b, Worksheet&) { b.Worksheets(2).Activate(); }},
      {"the print area", [](Workbook&, Worksheet& s) { s.PageSetup().SetPrintArea(Variant("A1:B4")); }},
      {"the print titles", [](Workbook&, Worksheet& s) { s.PageSetup().SetPrintTitleRows(Variant("$1:$2")); }},
      {"the paper size", [](Workbook&, Worksheet& s) { s.PageSetup().SetPaperSize(8); }},
      {"the orientation", [](Workbook&, Worksheet& s) { s.PageSetup().SetOrientation(xlLandscape); }},
      {"the print zoom", [](Workbook&, Worksheet& s) { s.PageSetup().SetZoom(Variant(int32_t(80))); }},
      {"fit to pages", [](Workbook&, Worksheet& s) { s.PageSetup().SetFitToPagesWide(2); }},
      {"a page break", [](Workbook&, Worksheet& s) { s.HPageBreaks().Add(s.Range("A4")); }},
      {"a style in the model", [](Workbook& b, Worksheet&) {
         workbook::CellStyle bold;
         bold.font.weight = 700;
         // The new style is used by no cell, and the workbook still becomes unsaved.
         b.Model().styles.Intern(bold);
       }},
      {"a picture in the model", [](Workbook&, Worksheet& s) { s.Model().pictures.emplace_back(); }},
      {"a comment in the model", [](Workbook&, Worksheet& s) { s.Model().comments.emplace_back(); }},
  };
  for (const Step& change : changes) {
    // A fresh application opens the untouched file for each change, so no change can hide behind
    // the one before it.
    auto app = Application::Create();
    Workbook opened = app->Workbooks().Open(path);
    Worksheet first = opened.Worksheets(1);
    // Without this the check after the change could pass on a workbook that was unsaved from the
    // start.
    ASSERT_TRUE(opened.Saved()) << change.what;
    change.take(opened, first);
    EXPECT_FALSE(opened.Saved()) << change.what;
    EXPECT_FALSE(opened.FileIsCurrent()) << change.what;
    app->Quit();
  }
}

TEST_F(SavedTest, ReadingCopyingAndSelectingKeepItSaved) {
  ASSERT_TRUE(book.Saved());
  EXPECT_EQ(sheet.Cells(1, 1).Value().ToString(), "title");
  EXPECT_EQ(sheet.Range("A3").Formula(), "=A2*2");
  EXPECT_FALSE(sheet.Rows(2).RowHeight().IsNull());
  EXPECT_FALSE(sheet.Columns(1).ColumnWidth().IsNull());
  // The merged cells A5:B5 hold no value and do not extend the used range, which ends at A3.
  EXPECT_EQ(sheet.UsedRange().Address(), "$A$1:$A$3");
  EXPECT_EQ(sheet.PageSetup().PrintArea(), "");
  EXPECT_EQ(sheet.HPageBreaks().Count(), 0);
  sheet.Range("A1:A3").Copy();
  sheet.Range("B2").Select();
  sheet.Activate();  // already the active sheet
  EXPECT_TRUE(book.Saved());
  EXPECT_TRUE(book.FileIsCurrent());
}

TEST_F(SavedTest, NewOpenedAndSavedWorkbooksAreSaved) {
  Workbook added = app->Workbooks().Add();
  EXPECT_TRUE(added.Saved());
  EXPECT_FALSE(added.FileIsCurrent());  // it has no file
  added.Worksheets(1).Cells(1, 1).SetValue(Variant(1.0));
  EXPECT_FALSE(added.Saved());
  const std::string other = (dir / "other.xlsx").string();
  added.SaveAs(other);
  EXPECT_TRUE(added.Saved());
  EXPECT_TRUE(added.FileIsCurrent());

  // Opened, it is saved; but the file was written by whatever made it, so only a save of
  // ours makes the file its own.
  auto reader = Application::Create();
  // Reads the file that the other application has just written. Even so the file does not count as
  // current for this workbook until it saves the file itself.
  Workbook opened = reader->Workbooks().Open(other);
  EXPECT_TRUE(opened.Saved());
  EXPECT_FALSE(opened.FileIsCurrent());
  opened.Save();
  EXPECT_TRUE(opened.FileIsCurrent());
  reader->Quit();

  // The fixture's workbook has been saved before; a change followed by Save brings both answers
  // back to true.
  sheet.Cells(9, 9).SetValue(Variant(9.0));
  book.Save();
  EXPECT_TRUE(book.Saved());
  EXPECT_TRUE(book.FileIsCurrent());
}

TEST_F(SavedTest, SetByHand) {
  sheet.Cells(2, 1).SetValue(Variant(8.0));
  book.SetSaved(true);  // the changes are to be taken for saved
  EXPECT_TRUE(book.Saved());
  EXPECT_FALSE(book.FileIsCurrent());  // but the file does not hold them
  // SetSaved(true) holds just until the next change, which makes the workbook unsaved again.
  sheet.Cells(2, 1).SetValue(Variant(9.0));
  EXPECT_FALSE(book.Saved());

  book.Save();
  // Nothing has changed since the save, and the file still has the right bytes, but the
  // declaration alone makes both answers false.
  book.SetSaved(false);
  EXPECT_FALSE(book.Saved());
  EXPECT_FALSE(book.FileIsCurrent());  // declared unsaved: a save writes it
  book.Save();
  EXPECT_TRUE(book.Saved());
  EXPECT_TRUE(book.FileIsCurrent());
}

// The steps alter the file and never the workbook, so Saved() stays true while FileIsCurrent()
// turns false. That makes the two independent: one is about changes in memory, the other about the
// file on disk.
TEST_F(SavedTest, AFileDeletedReplacedOrTouchedNoLongerHoldsIt) {
  const Step steps[] = {
      {"deleted", [&](Workbook&, Worksheet&) { fs::remove(path); }},
      {"replaced by another file",
       [&](Workbook&, Worksheet&) {
         // The replacement has the same bytes as the file it takes over from, so comparing
         // contents would not notice it; it is a different file under the same name.
         fs::copy_file(path, path + ".new");
         fs::rename(path + ".new", path);
       }},
      {"rewritten", [&](Workbook&, Worksheet&) { std::ofstream(path, std::ios::binary | std::ios::app) << "x"; }},
      {"touched",
       [&](Workbook&, Worksheet&) { fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1)); }},
      {"a link to it in its place",
       [&](Workbook&, Worksheet&) {
         // Opening the path still leads to the very same file through the link, yet a link in its
         // place does not count as the workbook's file.
         fs::rename(path, path + ".real");
         fs::create_symlink(path + ".real", path);
       }},
  };
  for (const Step& step : steps) {
    // Each round begins with a save, which puts a good file back after the previous step deleted
    // or damaged it.
    book.Save();
    ASSERT_TRUE(book.FileIsCurrent()) << step.what;
    step.take(book, sheet);
    EXPECT_TRUE(book.Saved()) << step.what;
    EXPECT_FALSE(book.FileIsCurrent()) << step.what;
    // Just the link step creates this file; for the others remove() finds nothing and returns
    // false without an error.
    fs::remove(path + ".real");
  }
}

TEST_F(SavedTest, SavedElsewhereItHoldsTheNewFileOnly) {
  const std::string elsewhere = (dir / "elsewhere.xls").string();
  book.SaveAs(elsewhere);
  EXPECT_TRUE(book.FileIsCurrent());
  EXPECT_EQ(book.FullName(), elsewhere);
  fs::remove(elsewhere);
  EXPECT_FALSE(book.FileIsCurrent());  // the first file is still there, but it is not its file
}

// Saved elsewhere in its file's format, a workbook whose file holds it is that file copied:
// the bytes a save writes, in a file of its own, a link at the name replaced.
TEST_F(SavedTest, SavedAsFromTheFileThatHoldsItTheBytesAreWhatASaveWrites) {
  const std::string original = ReadFile(path);
  // Taken before SaveAs, to show later that the first file was not replaced or altered.
  const std::optional<fs_::FileIdentity> first = fs_::IdentityOf(path);
  const std::string copy = (dir / "copy.xls").string();
  { std::ofstream(dir / "elsewhere") << "not to be written through"; }
  // The target name is already taken by a link to another file. Writing through it would overwrite
  // "elsewhere" and leave the link in place, which the checks after SaveAs rule out.
  fs::create_symlink(dir / "elsewhere", copy);
  book.SaveAs(copy);
  EXPECT_EQ(book.FullName(), copy);
  EXPECT_TRUE(book.FileIsCurrent());
  EXPECT_FALSE(fs::is_symlink(copy));
  EXPECT_EQ(ReadFile((dir / "elsewhere").string()), "not to be written through");
  EXPECT_EQ(ReadFile(copy), original);
  // Different inodes mean two separate files; a hard link would have equal bytes too, but a later
  // write to one name would then show under the other.
  EXPECT_NE(fs_::IdentityOf(copy)->inode, first->inode);
  EXPECT_EQ(fs_::IdentityOf(path), first);  // the first file is only read
  const std::string fresh = (dir / "fresh.xls").string();
  // Writes the model out afresh, bypassing the workbook object, so the copy can be compared with
  // what a real save produces.
  SaveWorkbookFile(book.Model(), fresh, FileFormat::Xls);
  EXPECT_EQ(ReadFile(copy), ReadFile(fresh));

  // Another format is saved in it.
  const std::string package = (dir / "book.xlsx").string();
  book.SaveAs(package);
  // Starts as the wrong format, so Xlsx below can only have come from the loader.
  FileFormat format = FileFormat::Xls;
  // The three cells are A1 to A3; the merged area adds none.
  EXPECT_EQ(LoadWorkbookFile(package, &format)->Sheet(0).CellCount(), 3u);
  EXPECT_EQ(format, FileFormat::Xlsx);
  EXPECT_TRUE(book.FileIsCurrent());
}

// A copy leaves the workbook the file it was, saved or not.
TEST_F(SavedTest, SaveCopyAsLeavesTheWorkbookAsItWas) {
  const std::string copy = (dir / "copy.xls").string();
  book.SaveCopyAs(copy);
  EXPECT_EQ(ReadFile(copy), ReadFile(path));
  EXPECT_EQ(book.FullName(), path);
  EXPECT_TRUE(book.Saved());
  EXPECT_TRUE(book.FileIsCurrent());

  sheet.Cells(2, 1).SetValue(Variant(8.0));
  // Overwrites the first copy, this time with a change that the workbook's own file does not have.
  book.SaveCopyAs(copy);
  // Sheet() counts from 0, unlike Worksheets(), which counts from 1. The copy has the new 8.0, but
  // the workbook stays unsaved because path was not written.
  EXPECT_EQ(std::get<double>(LoadWorkbookFile(copy)->Sheet(0).FindCell(2, 1)->value), 8.0);
  EXPECT_EQ(book.FullName(), path);
  EXPECT_FALSE(book.Saved());
  EXPECT_FALSE(book.FileIsCurrent());
}

}  // namespace
}  // namespace kq::excel
