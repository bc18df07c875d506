#include <functional>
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
  std::function<Use(const Worksheet& s)> take;
  Use empty;  // the same call on a handle that was never set
};

std::vector<HandleKind> Kinds() {
  return {
      {"Range.Value", [](const Worksheet& s) -> Use { return [r = s.Cells(2, 2)] { r.Value(); }; },
       [] { Range().Value(); }},
      {"Range.SetValue",
       [](const Worksheet& s) -> Use {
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
         return [b = s.HPageBreaks(), r = s.Cells(5, 1)]() mutable { b.Add(r); };
       },
       [] { HPageBreaks().Add(Range()); }},
  };
}

struct Raised {
  int number = 0;
  std::string description;
};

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
    ASSERT_EQ(uses.size(), kinds.size());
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
  for (const Use& use : uses) ASSERT_EQ(RaisedBy(use).number, 0) << "reachable before the close";
  book.Close();
  ExpectAllRaise(uses, 1004);
  EXPECT_NE(RaisedBy(uses[0]).description.find("has been closed"), std::string::npos);
}

TEST_F(SheetRefTest, EveryHandleOfADeletedSheetRaises1004) {
  book.Model().AddSheet("Gone");
  Worksheet gone = book.Worksheets().Item(Variant("Gone"));
  std::vector<Use> uses;
  for (const HandleKind& k : Kinds()) uses.push_back(k.take(gone));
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
    const size_t at = static_cast<size_t>(gone.Index() - 1);
    book.Model().RemoveSheet(at);
    book.Model().AddSheet("Later");
    EXPECT_EQ(ErrorOf([&] { cell.SetValue(Variant(1.0)); }), 1004) << "round " << round;
    EXPECT_EQ(ErrorOf([&] { gone.Name(); }), 1004) << "round " << round;
    EXPECT_FALSE(book.Model().Sheet(at).FindCell(1, 1)) << "round " << round;
    book.Model().RemoveSheet(at);
  }
}

// Copies of a handle share what keeps the workbook; each works on after the others are gone,
// and the workbook's last handle keeps it reachable after its application dropped it.
TEST_F(SheetRefTest, ACopyOutlivesTheHandlesItWasTakenFrom) {
  Range cell, other;
  {
    Worksheet taken = book.Worksheets().Item(Variant(int32_t{1}));
    Range first = taken.Cells(1, 1);
    cell = first.Cells(2, 3);
    other = cell;
    other = other;  // itself: nothing is let go
  }
  cell.SetValue(Variant(4.5));
  EXPECT_EQ(other.Value().ToDouble(), 4.5);
  EXPECT_EQ(other.Address(), "$C$2");
  EXPECT_TRUE(cell.Worksheet() == sheet) << "the same sheet, reached through another anchor";
  EXPECT_FALSE(Worksheet() == sheet);
  Range moved = std::move(cell);
  EXPECT_EQ(moved.Value().ToDouble(), 4.5);
  EXPECT_EQ(ErrorOf([&] { cell.Value(); }), 91) << "a handle moved from is empty";
  book.Close();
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
  EXPECT_EQ(breaks.Count(), 0);
  EXPECT_EQ(other.HPageBreaks().Count(), 0);
  breaks.Add(sheet.Range("A5"));
  EXPECT_EQ(model().rowBreaks, std::vector<int>{5});
}

}  // namespace
}  // namespace kq::excel
