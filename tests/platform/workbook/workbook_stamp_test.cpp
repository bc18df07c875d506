// A workbook's stamp tells whether anything a save writes has changed: every kind of change
// shows, and what only reads shows nothing.
#include "platform/workbook/workbook_stamp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/workbook/workbook.h"
#include "tests/platform/workbook/feature_values.h"

namespace kq::workbook {
namespace {

// Two sheets with a little of everything, so that changes can also take something away.
void Fill(Workbook& book) {
  // The entries here are what the changes below work on: some index comments[0], pictures[0] or
  // names[0], and clearing the merged areas shows only if there is one to clear.
  Worksheet& first = book.AddSheet("First");
  first.SetValue(1, 1, CellValue(std::string("title")));
  first.SetValue(2, 1, CellValue(7.0));
  // Row 2 and column 1 get sizes of their own, so the later changes to 500 and 4000 alter records
  // that already exist instead of adding new ones.
  first.MutableRow(2).heightTwips = 400;
  first.MutableColumn(1).width256 = 3000;
  first.mergedAreas.push_back({1, 1, 1, 3});
  first.rowBreaks.push_back(10);
  first.comments.push_back(Comment{2, 1, "me", "a note", false, std::nullopt});
  first.pictures.push_back(testing::Logo(DrawingAnchor{}));
  // A second sheet is needed by the changes that use index 1, such as removing, hiding or
  // activating it.
  book.AddSheet("Second").SetValue(1, 1, CellValue(1.0));
  book.names.push_back(DefinedName{"Total", -1, "First!$A$2", false, false});
}

// The workbook is passed in when the change is made, not captured, because the test builds a fresh
// one for each entry.
struct Change {
  const char* what;
  std::function<void(Workbook&)> make;
};

// Each change runs alone on a newly filled workbook, so one that leaves the stamp alone cannot
// hide behind the effect of another.
TEST(WorkbookStampTest, EveryChangeASaveWritesShows) {
  CellStyle bold;
  // Fill interns no style, so this one is new to every fresh table. Two entries use it: one
  // interns it and also gives it to a cell, the other only interns it, which must show although no
  // cell uses it.
  bold.font.weight = 700;
  const Change changes[] = {
      {"a value", [](Workbook& b) { b.Sheet(0).SetValue(2, 1, CellValue(8.0)); }},
      {"the same value again", [](Workbook& b) { b.Sheet(0).SetValue(2, 1, CellValue(7.0)); }},
      {"a whole cell", [](Workbook& b) { b.Sheet(1).SetCell(5, 5, Cell{CellValue(1.0), 0, {}}); }},
      {"a cell's style", [&](Workbook& b) { b.Sheet(0).SetStyle(1, 1, b.styles.Intern(bold)); }},
      {"a cleared cell", [](Workbook& b) { b.Sheet(0).ClearCell(1, 1); }},
      {"a row's height", [](Workbook& b) { b.Sheet(0).MutableRow(2).heightTwips = 500; }},
      {"a column's width", [](Workbook& b) { b.Sheet(0).MutableColumn(1).width256 = 4000; }},
      {"rows inserted", [](Workbook& b) { b.InsertRows(0, 1, 2); }},
      {"rows deleted", [](Workbook& b) { b.DeleteRows(0, 2, 1); }},
      {"a new style", [&](Workbook& b) { b.styles.Intern(bold); }},
      {"the styles replaced", [](Workbook& b) { b.styles = StyleTable(); }},
      {"a sheet's name", [](Workbook& b) { b.Sheet(1).SetName("Renamed"); }},
      {"a sheet added", [](Workbook& b) { b.AddSheet("Third"); }},
      {"a sheet removed", [](Workbook& b) { b.RemoveSheet(1); }},
      {"a sheet replaced by its copy",
       [](Workbook& b) {
         // The copy has to be taken before the sheet is removed. It holds the same cells under the
         // same name at the same index, yet the stamp must differ, as a copied sheet has a
         // revision of its own.
         auto copy = std::make_unique<Worksheet>(b.Sheet(1));
         b.RemoveSheet(1);
         b.InsertSheet(1, std::move(copy));
       }},
      {"the default row height", [](Workbook& b) { b.Sheet(0).defaultRowHeightTwips = 300; }},
      {"the default column width", [](Workbook& b) { b.Sheet(0).defaultColumnWidth = 10; }},
      {"a merged area", [](Workbook& b) { b.Sheet(0).mergedAreas.clear(); }},
      {"a row break", [](Workbook& b) { b.Sheet(0).rowBreaks.push_back(20); }},
      {"a column break", [](Workbook& b) { b.Sheet(0).columnBreaks.push_back(3); }},
      {"the page setup", [](Workbook& b) { b.Sheet(0).pageSetup.landscape = true; }},
      {"the window", [](Workbook& b) { b.Sheet(1).window.zoomPercent = 75; }},
      {"a hidden sheet", [](Workbook& b) { b.Sheet(1).hidden = true; }},
      {"a hyperlink", [](Workbook& b) { b.Sheet(0).hyperlinks.push_back(Hyperlink{{1, 1, 1, 1}, "x", "", ""}); }},
      {"a validation", [](Workbook& b) { b.Sheet(0).validations.emplace_back(); }},
      {"a conditional format",
       [](Workbook& b) { b.Sheet(0).conditionalFormats.push_back(testing::BoldWhere({{1, 1, 2, 2}}, "A1>0")); }},
      {"a comment's text", [](Workbook& b) { b.Sheet(0).comments[0].text = "another note"; }},
      {"a picture moved", [](Workbook& b) { b.Sheet(0).pictures[0].anchor.firstRow = 5; }},
      {"an autofilter", [](Workbook& b) { b.Sheet(0).autoFilter = AutoFilter{{1, 1, 2, 1}, {}}; }},
      {"the outline", [](Workbook& b) { b.Sheet(0).outline.summaryRowsBelow = false; }},
      {"the protection", [](Workbook& b) { b.Sheet(0).protection.enabled = true; }},
      {"a defined name", [](Workbook& b) { b.names[0].formula = "First!$A$1"; }},
      {"the active sheet", [](Workbook& b) { b.activeSheet = 1; }},
      {"the first visible tab", [](Workbook& b) { b.firstVisibleTab = 1; }},
      {"the date system", [](Workbook& b) { b.date1904 = true; }},
      {"the code page", [](Workbook& b) { b.codePage = 936; }},
      {"the palette", [](Workbook& b) { b.palette[3] = 0x123456; }},
      {"the limits", [](Workbook& b) { b.SetLimits(SheetLimits{1048576, 16384}); }},
      {"a kept stream", [](Workbook& b) { b.keptStreams.push_back(KeptStream{"\5SummaryInformation", {1, 2}}); }},
  };
  for (const Change& change : changes) {
    Workbook book;
    Fill(book);
    const WorkbookStamp before = WorkbookStamp::Of(book);
    change.make(book);
    // The entry's description is printed on failure, since all changes share this one expectation.
    EXPECT_FALSE(WorkbookStamp::Of(book) == before) << change.what;
  }
}

TEST(WorkbookStampTest, WhatOnlyReadsShowsNothing) {
  Workbook book;
  Fill(book);
  // A default style equals the one a new table already holds under id 0, so interning it below
  // adds nothing.
  CellStyle standard;
  const WorkbookStamp before = WorkbookStamp::Of(book);
  // Sheet is called on a workbook that is not const, so fetching a sheet that could be written
  // must not count as a change by itself.
  const Worksheet& sheet = book.Sheet(0);
  EXPECT_NE(sheet.FindCell(1, 1), nullptr);
  EXPECT_TRUE(sheet.CopyCell(2, 1));
  sheet.ForEachCell([](int, int, const Cell&) {});
  EXPECT_TRUE(sheet.UsedRange());
  EXPECT_NE(sheet.FindRow(2), nullptr);
  const Worksheet copy(sheet);  // a copy taken out of the workbook
  EXPECT_EQ(book.styles.Intern(standard), 0u);  // a style already there
  // The lookup ignores case: "second" finds "Second" at index 1.
  EXPECT_EQ(book.FindSheet("second"), 1);
  EXPECT_EQ(WorkbookStamp::Of(book), before);
  // What is not written back: the notes of an open.
  book.droppedOnOpen.push_back("a chart");
  // The same earlier stamp is used again, so the note just added is left out of the comparison.
  EXPECT_EQ(WorkbookStamp::Of(book), before);
}

// Properties are compared as values: set back, the workbook is what a save wrote again.
// Cells are known by their sheet's revision, which any write moves on.
TEST(WorkbookStampTest, APropertySetBackIsUnchangedAgainButACellIsNot) {
  Workbook book;
  Fill(book);
  const WorkbookStamp before = WorkbookStamp::Of(book);
  book.Sheet(0).pageSetup.landscape = true;
  // The value goes back to what it was when the first stamp was taken, and the write in between
  // leaves no trace.
  book.Sheet(0).pageSetup.landscape = false;
  EXPECT_EQ(WorkbookStamp::Of(book), before);
  // Fill stored 7.0 in this cell already, so the content ends as it began and the difference can
  // come only from the sheet's revision.
  book.Sheet(0).SetValue(2, 1, CellValue(7.0));
  EXPECT_FALSE(WorkbookStamp::Of(book) == before);
}

}  // namespace
}  // namespace kq::workbook
