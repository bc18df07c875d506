/*
 * Checks what handles do once the sheet or workbook behind them is closed, deleted, moved or was
 * never set. Kinds() pairs sorts of handle with one call each, RaisedBy() turns a call into an
 * error number and text, and ExpectAllRaise() holds the results of all the kinds against one
 * another. The lifetime tests depend on order: the handle is taken first, the workbook is changed
 * next, and only then is the call made. Here 1004 is expected from a handle whose sheet or
 * workbook is gone, and 91 from an empty one.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "excel_fixture.h"
#include "platform/excel/h_page_breaks.h"
#include "platform/excel/page_setup.h"

namespace kq::excel {
namespace {

using Use = std::function<void()>;

// One member call per handle kind, on a handle taken from `s` while it was still reachable.
struct HandleKind {
  const char* name;
  // The handle is taken when this runs, not when the returned Use runs. The Use owns its own copy,
  // so it can be called after the sheet is gone.
  std::function<Use(const Worksheet& s)> take;
  Use empty;  // the same call on a handle that was never set
};

// The order of the list matters: tests build their uses by looping over it, and ExpectAllRaise
// finds the name for uses[i] at the same i in a second list.
std::vector<HandleKind> Kinds() {
  return {
      {"Range.Value", [](const Worksheet& s) -> Use { return [r = s.Cells(2, 2)] { r.Value(); }; },
       [] { Range().Value(); }},
      {"Range.SetValue",
       [](const Worksheet& s) -> Use {
         // Captured copies are const inside a lambda unless it is mutable, and this one calls a
         // setter on its copy.
         return [r = s.Cells(3, 2)]() mutable { r.SetValue(Variant(1.0)); };
       },
       [] { Range().SetValue(Variant(1.0)); }},
      {"Range.Cells", [](const Worksheet& s) -> Use { return [r = s.Cells(1, 1)] { r.Cells(2, 2); }; },
       [] { Range().Cells(2, 2); }},
      {"Worksheet.Name", [](const Worksheet& s) -> Use { return [s] { s.Name(); }; },
       [] { Worksheet().Name(); }},
      {"Worksheet.Cells", [](const Worksheet& s) -> Use { return [s] { s.Cells(1, 1); }; },
       [] { Worksheet().Cells(1, 1); }},
      {"PageSetup.PaperSize",
       [](const Worksheet& s) -> Use { return [p = s.PageSetup()] { p.PaperSize(); }; },
       [] { PageSetup().PaperSize(); }},
      {"PageSetup.SetPrintArea",
       [](const Worksheet& s) -> Use {
         return [p = s.PageSetup()]() mutable { p.SetPrintArea(Variant("A1:B2")); };
       },
       [] { PageSetup().SetPrintArea(Variant("A1:B2")); }},
      {"HPageBreaks.Count",
       [](const Worksheet& s) -> Use { return [b = s.HPageBreaks()] { b.Count(); }; },
       [] { HPageBreaks().Count(); }},
      {"HPageBreaks.Add",
       [](const Worksheet& s) -> Use {
         // Both the breaks and the cell come from the same sheet, so Add has no foreign cell to
         // object to. While the sheet is reachable the call really adds a break.
         return [b = s.HPageBreaks(), r = s.Cells(5, 1)]() mutable { b.Add(r); };
       },
       [] { HPageBreaks().Add(Range()); }},
  };
}

// A number of 0 means that nothing was raised.
struct Raised {
  int number = 0;
  std::string description;
};

// Only RuntimeError is turned into a result; another exception type passes through and fails the
// test.
Raised RaisedBy(const Use& use) {
  try {
    use();
  } catch (const RuntimeError& e) {
    return {e.number(), e.description()};
  }
  return {};
}

class SheetRefTest : public ExcelTest {
 protected:
  // Every kind raises `number`, and all with one description.
  void ExpectAllRaise(const std::vector<Use>& uses, int number) {
    const std::vector<HandleKind> kinds = Kinds();
    // Stops before uses[0] is read from an empty list or kinds[i] is read past its end.
    ASSERT_EQ(uses.size(), kinds.size());
    // The first kind serves as the reference, so the loop below starts at 1.
    const Raised first = RaisedBy(uses[0]);
    EXPECT_EQ(first.number, number) << kinds[0].name;
    for (size_t i = 1; i < uses.size(); ++i) {
      const Raised r = RaisedBy(uses[i]);
      EXPECT_EQ(r.number, number) << kinds[i].name;
      EXPECT_EQ(r.description, first.description) << kinds[i].name;
    }
  }
};

TEST_F(SheetRefTest, EveryHandleOfAClosedWorkbookRaises1004) {
  std::vector<Use> uses;
  for (const HandleKind& k : Kinds()) uses.push_back(k.take(sheet));
  // Each call has to work once before the close, or a 1004 afterwards would prove nothing about
  // closing.
  for (const Use& use : uses) ASSERT_EQ(RaisedBy(use).number, 0) << "reachable before the close";
  book.Close();
  ExpectAllRaise(uses, 1004);
  // Searching one description is enough, since ExpectAllRaise has compared the others with it.
  EXPECT_NE(RaisedBy(uses[0]).description.find("has been closed"), std::string::npos);
}

TEST_F(SheetRefTest, EveryHandleOfADeletedSheetRaises1004) {
  book.Model().AddSheet("Gone");
  Worksheet gone = book.Worksheets().Item(Variant("Gone"));
  std::vector<Use> uses;
  for (const HandleKind& k : Kinds()) uses.push_back(k.take(gone));
  // Index() counts from 1 and the model from 0, so a sheet whose Index() is 4 is removed as 3. The
  // index is read before the removal because the handle raises afterwards.
  book.Model().RemoveSheet(static_cast<size_t>(gone.Index() - 1));
  ExpectAllRaise(uses, 1004);
  EXPECT_NE(RaisedBy(uses[0]).description.find("no longer"), std::string::npos);
  for (const HandleKind& k : Kinds())
    EXPECT_EQ(RaisedBy(k.take(sheet)).number, 0) << k.name << ": the other sheet is untouched";
}

TEST_F(SheetRefTest, AHandleOfADeletedSheetNeverReachesALaterOne) {
  // Sheets removed and added in turn: a later sheet may well sit at the freed address.
  for (int round = 0; round < 20; ++round) {
    book.Model().AddSheet("Gone");
    Worksheet gone = book.Worksheets().Item(Variant("Gone"));
    Range cell = gone.Cells(1, 1);
    // Kept in a variable because gone can no longer be asked once its sheet is removed.
    const size_t at = static_cast<size_t>(gone.Index() - 1);
    book.Model().RemoveSheet(at);
    // The new sheet goes to the end of the list, which is the place Gone has just left, so it is
    // found at the same index.
    book.Model().AddSheet("Later");
    EXPECT_EQ(ErrorOf([&] { cell.SetValue(Variant(1.0)); }), 1004) << "round " << round;
    EXPECT_EQ(ErrorOf([&] { gone.Name(); }), 1004) << "round " << round;
    // Had the write gone through to the new sheet, its A1 would now exist.
    EXPECT_FALSE(book.Model().Sheet(at).FindCell(1, 1)) << "round " << round;
    // Takes Later away again, so that each round starts from the same sheets and can use both
    // names anew.
    book.Model().RemoveSheet(at);
  }
}

// A handle that has already found its sheet, then a change of the workbook's sheets: the
// handle finds its sheet at its new place, or raises what a handle taken afresh would.
TEST_F(SheetRefTest, AHandleFollowsItsSheetThroughChangesOfTheSheetList) {
  struct Change {
    const char* name;
    std::function<void(Application& app, Workbook& book, Worksheet& it)> make;
    int index;           // where the sheet is afterwards, from 1; 0 when its handles raise
    const char* raised;  // what their 1004 says then
  };
  // The expected places count from a start where Sheet2 is second. One sheet inserted before it
  // makes 3, two make 4, and removing the first sheet makes 1.
  const std::vector<Change> changes = {
      {"nothing", [](Application&, Workbook&, Worksheet&) {}, 2, nullptr},
      {"a sheet added at the end",
       [](Application&, Workbook& b, Worksheet&) { b.Model().AddSheet("Extra"); }, 2, nullptr},
      {"a copy inserted before it", [](Application&, Workbook&, Worksheet& it) { it.Copy(it); }, 3,
       nullptr},
      {"two copies of the first sheet inserted before it",
       [](Application&, Workbook& b, Worksheet&) {
         Worksheet first = b.Worksheets().Item(Variant(int32_t{1}));
         // The handle first follows its own sheet: after this copy it is at 2, so the next copy
         // goes in there and Sheet2 moves from 3 to 4.
         first.Copy(first);
         first.Copy(first);
       },
       4, nullptr},
      {"the sheet before it deleted",
       [](Application&, Workbook& b, Worksheet&) { b.Model().RemoveSheet(0); }, 1, nullptr},
      {"moved to the end (copied there, then deleted)",
       [](Application&, Workbook& b, Worksheet&) {
         Worksheet first = b.Worksheets().Item(Variant(int32_t{1}));
         // Four sheets exist after this, with the copy last; removing index 0 then leaves Sheet2
         // in first place.
         first.CopyAfter(b.Worksheets().Item(Variant(int32_t{3})));
         b.Model().RemoveSheet(0);
       },
       1, nullptr},
      {"a sheet added and deleted again",
       [](Application&, Workbook& b, Worksheet&) {
         b.Model().AddSheet("Brief");
         b.Model().RemoveSheet(b.Model().SheetCount() - 1);
       },
       2, nullptr},
      {"renamed", [](Application&, Workbook&, Worksheet& it) { it.SetName("Renamed"); }, 2,
       nullptr},
      {"it deleted", [](Application&, Workbook& b, Worksheet&) { b.Model().RemoveSheet(1); }, 0,
       "no longer"},
      {"it deleted and a sheet added in its place",
       [](Application&, Workbook& b, Worksheet&) {
         // The replacement has the same name and the same place, so a handle that looked its sheet
         // up by either would wrongly find it.
         b.Model().RemoveSheet(1);
         b.Model().InsertSheet(1,
                               std::make_unique<workbook::Worksheet>("Sheet2", b.Model().limits()));
       },
       0, "no longer"},
      {"the workbook closed", [](Application&, Workbook& b, Worksheet&) { b.Close(); }, 0,
       "has been closed"},
      {"its application quit", [](Application& a, Workbook&, Worksheet&) { a.Quit(); }, 0,
       "has been closed"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Each change gets an application of its own, so a close, quit or deletion doesn't carry over
    // to the next row of the table.
    Ref<Application> own = Application::Create();
    Workbook b = own->Workbooks().Add();
    Worksheet it = b.Worksheets().Item(Variant("Sheet2"));
    // The address is kept to show later that the handle reaches the very same sheet object, not
    // just one of the same name.
    workbook::Worksheet* const model = &it.Model();
    Range cell = it.Cells(2, 3);
    cell.SetValue(Variant(1.0));  // found once before the change
    ASSERT_EQ(it.Index(), 2);
    change.make(*own, b, it);
    if (change.index == 0) {
      for (const Use& use :
           std::vector<Use>{[&] { cell.SetValue(Variant(2.0)); }, [&] { cell.Value(); },
                            [&] { it.Name(); }, [&] { it.Index(); }}) {
        const Raised r = RaisedBy(use);
        EXPECT_EQ(r.number, 1004);
        // raised is read only in this branch; rows with a nonzero index leave it nullptr, which
        // find can't take.
        EXPECT_NE(r.description.find(change.raised), std::string::npos) << r.description;
      }
      own->Quit();
      continue;
    }
    EXPECT_EQ(it.Index(), change.index);
    cell.SetValue(Variant(2.0));
    EXPECT_EQ(cell.Value().ToDouble(), 2.0);
    // Asserted before the cell is read through model below, which is only meaningful if that sheet
    // is still in the workbook.
    ASSERT_EQ(&b.Model().Sheet(static_cast<size_t>(change.index - 1)), model);
    // Looks in the model itself, because a write and a read through the same handle could agree on
    // a wrong sheet.
    const workbook::Cell* written = model->FindCell(2, 3);
    ASSERT_TRUE(written);
    EXPECT_EQ(std::get<double>(written->value), 2.0);
    EXPECT_TRUE(it == b.Worksheets().Item(Variant(int32_t{change.index})));
    own->Quit();
  }
}

// Copies of a handle share what keeps the workbook; each works on after the others are gone,
// and the workbook's last handle keeps it reachable after its application dropped it.
TEST_F(SheetRefTest, ACopyOutlivesTheHandlesItWasTakenFrom) {
  Range cell, other;
  {
    Worksheet taken = book.Worksheets().Item(Variant(int32_t{1}));
    Range first = taken.Cells(1, 1);
    // Cells counts from the range's own top left cell, starting at 1, so (2, 3) from A1 is C2.
    cell = first.Cells(2, 3);
    other = cell;
    other = other;  // itself: nothing is let go
  }
  // Both taken and first are destroyed by now; cell has to work without them.
  cell.SetValue(Variant(4.5));
  EXPECT_EQ(other.Value().ToDouble(), 4.5);
  EXPECT_EQ(other.Address(), "$C$2");
  EXPECT_TRUE(cell.Worksheet() == sheet) << "the same sheet, reached through another anchor";
  EXPECT_FALSE(Worksheet() == sheet);
  Range moved = std::move(cell);
  EXPECT_EQ(moved.Value().ToDouble(), 4.5);
  EXPECT_EQ(ErrorOf([&] { cell.Value(); }), 91) << "a handle moved from is empty";
  book.Close();
  // The close reaches the moved handle and the older copy alike, since both lead to the same
  // workbook.
  EXPECT_EQ(ErrorOf([&] { moved.Value(); }), 1004);
  EXPECT_EQ(ErrorOf([&] { other.SetValue(Variant(1.0)); }), 1004);
}

TEST_F(SheetRefTest, EveryEmptyHandleRaises91) {
  std::vector<Use> uses;
  for (const HandleKind& k : Kinds()) uses.push_back(k.empty);
  ExpectAllRaise(uses, 91);
}

TEST_F(SheetRefTest, PageBreaksTakeOnlyCellsOfTheirOwnSheet) {
  book.Model().AddSheet("Other");
  Worksheet other = book.Worksheets().Item(Variant("Other"));
  HPageBreaks breaks = sheet.HPageBreaks();
  EXPECT_EQ(ErrorOf([&] { breaks.Add(other.Range("A5")); }), 1004);
  EXPECT_EQ(ErrorOf([&] { breaks.Add(Range()); }), 91);
  // Neither refused Add may leave a break behind, on this sheet or on the one the cell came from.
  EXPECT_EQ(breaks.Count(), 0);
  EXPECT_EQ(other.HPageBreaks().Count(), 0);
  breaks.Add(sheet.Range("A5"));
  // The break is kept as the row of the cell given, 5 for A5.
  EXPECT_EQ(model().rowBreaks, std::vector<int>{5});
}

}  // namespace
}  // namespace kq::excel
