/*
 * Tests the cell and row store of a single sheet, mostly by comparing what it reads back with a
 * simpler account of the same edits: a plain list, cells set one by one, or a table of expected
 * values. Much of it concerns what the sheet keeps beside its cells and must bring up to date on
 * each change, namely the used range, the revision and how far down its formulas look. Copies are
 * taken and their source altered, to show that they share nothing. The memory pool is also tested
 * directly, and then through rows that grow, empty and refill.
 */
#include "platform/workbook/worksheet.h"

#include <memory>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <memory_resource>
#include <set>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/slot_pool.h"

namespace kq::workbook {
namespace {

// Lists the cells in the order ForEachCell visits them, so comparing two lists also checks that
// order.
std::vector<std::tuple<int, int, CellValue>> Cells(const Worksheet& s) {
  std::vector<std::tuple<int, int, CellValue>> out;
  s.ForEachCell([&](int r, int c, const Cell& cell) { out.emplace_back(r, c, cell.value); });
  return out;
}

TEST(WorksheetCells, SparseStoreKeepsOrderAndDropsBlanks) {
  Worksheet s("S");
  // The cells are written out of order on purpose and must come back by row, then by column.
  s.SetValue(3, 2, 1.5);
  s.SetValue(1, 5, std::string("x"));
  s.SetValue(1, 2, true);
  // A style alone is enough for a cell to be stored, so it counts as the fourth one.
  s.SetStyle(2, 1, 7);
  EXPECT_EQ(s.CellCount(), 4u);
  EXPECT_EQ(Cells(s), (std::vector<std::tuple<int, int, CellValue>>{
                          {1, 2, true}, {1, 5, std::string("x")}, {2, 1, {}}, {3, 2, 1.5}}));
  ASSERT_NE(s.FindCell(2, 1), nullptr);
  EXPECT_EQ(s.FindCell(2, 1)->style, 7u);
  s.SetValue(2, 1, std::string("v"));
  EXPECT_EQ(s.FindCell(2, 1)->style, 7u) << "a value keeps the style";
  s.SetCell(1, 5, Cell{});
  EXPECT_EQ(s.FindCell(1, 5), nullptr) << "an empty unstyled cell is not stored";
  s.ClearCell(3, 2);
  // Clearing a cell that was never stored does nothing.
  s.ClearCell(40, 40);
  EXPECT_EQ(s.CellCount(), 2u);
  // The cells left are (1,2) and (2,1). Neither is a corner at the top left or bottom right, so
  // the range has to be put together from both.
  EXPECT_EQ(s.UsedRange(), (CellRange{1, 1, 2, 2}));
  EXPECT_FALSE(Worksheet("E").UsedRange().has_value());
}

// UsedRange is kept between changes: every kind of change is seen the next time it is asked.
TEST(WorksheetCells, UsedRangeFollowsEachChange) {
  Worksheet s("S");
  s.SetValue(2, 2, 1.0);
  EXPECT_EQ(s.UsedRange(), (CellRange{2, 2, 2, 2}));
  // All steps act on one sheet, one after the other. By the third the cells are (2,2), (2,9),
  // (7,1) and (9,4), inserting three rows moves them to rows 5, 5, 10 and 12, and removing rows 7
  // and 8 brings the last two to 8 and 10.
  const struct {
    const char* what;
    std::function<void()> change;
    std::optional<CellRange> after;
  } steps[] = {
      {"a cell to the right", [&] { s.SetValue(2, 9, 2.0); }, CellRange{2, 2, 2, 9}},
      {"a style below", [&] { s.SetStyle(7, 1, 3); }, CellRange{2, 1, 7, 9}},
      {"a row of cells", [&] { std::pair<int, Cell> c[] = {{4, Cell{5.0}}}; s.SetCellsInRow(9, c); }, CellRange{2, 1, 9, 9}},
      {"rows inserted", [&] { s.ShiftRowsDown(1, 3); }, CellRange{5, 1, 12, 9}},
      {"rows removed", [&] { s.RemoveRows(7, 2); }, CellRange{5, 1, 10, 9}},
      {"a cell cleared", [&] { s.ClearCell(5, 9); }, CellRange{5, 1, 10, 4}},
      {"a grid that drops nothing", [&] { s.SetLimits(SheetLimits{20, 10}); }, CellRange{5, 1, 10, 4}},
      {"every cell cleared", [&] { s.ClearCell(5, 2); s.ClearCell(8, 1); s.ClearCell(10, 4); }, std::nullopt},
  };
  for (const auto& step : steps) {
    step.change();
    // Asking after each step matters, as it makes the sheet keep a range that the next change has
    // to discard.
    EXPECT_EQ(s.UsedRange(), step.after) << step.what;
  }
}

TEST(WorksheetCells, CopyIsDeep) {
  Worksheet s("S");
  s.SetValue(1, 1, Formula{"=A2", {}});
  s.MutableRow(1).heightTwips = 400;
  // Both the cell and the row record of the source are changed afterwards, and the copy must show
  // neither change.
  Worksheet copy(s);
  s.SetValue(1, 1, 2.0);
  s.MutableRow(1).heightTwips = 100;
  EXPECT_EQ(copy.FindCell(1, 1)->value, CellValue(Formula{"=A2", {}}));
  EXPECT_EQ(copy.FindRow(1)->heightTwips, 400);
}

TEST(WorksheetRows, ShiftDownMovesCellsRowsMergesAndBreaks) {
  Worksheet s("S");
  s.SetValue(4, 1, 4.0);
  s.SetValue(5, 1, 5.0);
  s.MutableRow(5).heightTwips = 500;
  // The areas lie above row 5, across it, on it and below it. The second one grows from rows 4 to
  // 6 into 4 to 8, and the last two move by 2 without changing size.
  s.mergedAreas = {{1, 1, 2, 3}, {4, 1, 6, 2}, {5, 1, 5, 4}, {8, 1, 9, 1}};
  s.rowBreaks = {3, 5, 9};
  s.ShiftRowsDown(5, 2);
  EXPECT_EQ(s.FindCell(4, 1)->value, CellValue(4.0));
  EXPECT_EQ(s.FindCell(5, 1), nullptr);
  EXPECT_EQ(s.FindCell(7, 1)->value, CellValue(5.0));
  // The inserted rows take over no height; the record went down with its row.
  EXPECT_EQ(s.FindRow(5), nullptr);
  EXPECT_EQ(s.FindRow(7)->heightTwips, 500);
  EXPECT_EQ(s.mergedAreas,
            (std::vector<CellRange>{{1, 1, 2, 3}, {4, 1, 8, 2}, {7, 1, 7, 4}, {10, 1, 11, 1}}));
  EXPECT_EQ(s.rowBreaks, (std::vector<int>{3, 7, 11}));
}

TEST(WorksheetRows, ShiftRefusesToPushCellsOffTheSheet) {
  Worksheet s("S");
  s.SetValue(kXlsLimits.rows, 1, 1.0);
  // The cell in the last row would land one row past the grid, so the whole shift is refused. That
  // has to be found out before anything moves.
  EXPECT_THROW(s.ShiftRowsDown(10, 1), RuntimeError);
  EXPECT_EQ(s.FindCell(kXlsLimits.rows, 1)->value, CellValue(1.0)) << "nothing moved";
  Worksheet t("T");
  // One row above the last is the limit case: the cell lands in the last row and the shift is
  // allowed.
  t.SetValue(kXlsLimits.rows - 1, 1, 1.0);
  t.ShiftRowsDown(1, 1);
  EXPECT_EQ(t.FindCell(kXlsLimits.rows, 1)->value, CellValue(1.0));
}

TEST(WorksheetRows, RemoveRowsPullsUpAndShrinks) {
  Worksheet s("S");
  for (int r = 1; r <= 10; ++r) s.SetValue(r, 1, static_cast<double>(r));
  s.MutableRow(8).heightTwips = 800;
  // Above, straddling the top, inside, straddling the bottom, below, spanning.
  s.mergedAreas = {{1, 1, 2, 2}, {2, 3, 4, 3}, {4, 4, 5, 5}, {5, 6, 7, 6},
                   {8, 1, 9, 2}, {2, 7, 8, 7}, {3, 8, 4, 9}};
  s.rowBreaks = {2, 4, 6, 8};
  // Area {2,3,4,3} shrinks to the single cell in row 2 and is dropped, as are the two lying wholly
  // inside. The one over rows 5 to 7 keeps 6 and 7, now rows 3 and 4, and the spanning one goes
  // from 2..8 to 2..5.
  s.RemoveRows(3, 3);  // rows 3..5
  EXPECT_EQ(s.CellCount(), 7u);
  EXPECT_EQ(s.FindCell(3, 1)->value, CellValue(6.0));
  EXPECT_EQ(s.FindRow(5)->heightTwips, 800);
  EXPECT_EQ(s.mergedAreas,
            (std::vector<CellRange>{{1, 1, 2, 2}, {3, 6, 4, 6}, {5, 1, 6, 2}, {2, 7, 5, 7}}));
  // The breaks at 6 and 8 move up to 3 and 5, and the one at the removed row 4 leaves no entry.
  EXPECT_EQ(s.rowBreaks, (std::vector<int>{2, 3, 5}));
}

TEST(WorksheetRows, RewriteOffersOnlyFormulasThatCanReach) {
  Worksheet s("S");
  s.SetValue(1, 1, Formula{"=A1+B2", {}});
  s.SetValue(2, 1, Formula{"=SUM(C5:C9)", {}});
  s.SetValue(3, 1, Formula{"=Other!A1", {}});
  s.SetValue(4, 1, Formula{"=Total*2", {}});
  s.SetValue(5, 1, Formula{"=SUM(D:D)", {}});
  std::vector<std::string> offered;
  // For an edit at row 6, "=A1+B2" looks no further down than row 2 and is passed over. References
  // to another sheet, names and whole columns are offered whatever rows they show. Returning
  // nothing leaves a formula as it is.
  s.RewriteFormulas(6, [&](const std::string& text) {
    offered.push_back(text);
    return std::optional<std::string>();
  });
  EXPECT_EQ(offered,
            (std::vector<std::string>{"=SUM(C5:C9)", "=Other!A1", "=Total*2", "=SUM(D:D)"}));
  // From row 1 on every formula here can be reached, so the first is offered this time and gets a
  // text that looks down to row 200.
  s.RewriteFormulas(1, [](const std::string& text) -> std::optional<std::string> {
    return text == "=A1+B2" ? std::optional<std::string>("=A1+B200") : std::nullopt;
  });
  EXPECT_EQ(std::get<Formula>(s.FindCell(1, 1)->value).text, "=A1+B200");
  offered.clear();
  // Row 100 lies between the old reach of 2 and the new one of 200, so the formula is offered only
  // if its reach was updated along with its text.
  s.RewriteFormulas(100, [&](const std::string& text) {
    offered.push_back(text);
    return std::optional<std::string>();
  });
  EXPECT_EQ(offered.front(), "=A1+B200") << "the rewritten formula reaches further now";
}

}  // namespace
}  // namespace kq::workbook

namespace kq::workbook {
namespace {

TEST(WorksheetRevision, EveryChangeShowsAndNoTwoSheetsShare) {
  Worksheet s("S");
  std::set<uint64_t> seen{s.revision()};
  // The set holds every revision so far, so this also catches a return to an older value, not just
  // an unchanged one.
  auto changed = [&](const char* what) { EXPECT_TRUE(seen.insert(s.revision()).second) << what; };
  s.SetValue(1, 1, 1.0);
  changed("SetValue");
  s.SetStyle(1, 2, 3);
  changed("SetStyle");
  s.ClearCell(1, 1);
  changed("ClearCell");
  // Nothing is written through the returned record, yet the call itself counts, since the sheet
  // cannot see what its caller does with the reference.
  s.MutableRow(4);
  changed("MutableRow");
  s.ShiftRowsDown(1, 1);
  changed("ShiftRowsDown");
  s.RemoveRows(1, 1);
  changed("RemoveRows");
  uint64_t before = s.revision();
  s.FindCell(1, 2);
  s.UsedRange();
  EXPECT_EQ(s.revision(), before) << "reading changes nothing";
  // A copy starts with a revision of its own, although its cells are the same.
  Worksheet copy(s);
  EXPECT_NE(copy.revision(), s.revision());
  EXPECT_NE(Worksheet("T").revision(), Worksheet("T").revision());
}

TEST(WorksheetId, StaysThroughChangesAndIsNeverShared) {
  Worksheet s("S");
  const uint64_t id = s.id();
  s.SetValue(1, 1, 1.0);
  s.SetName("Renamed");
  EXPECT_EQ(s.id(), id) << "changes keep the id";
  // The id tells sheets apart, not contents, so even an exact copy gets a new one.
  Worksheet copy(s);
  EXPECT_NE(copy.id(), id) << "a copy is another sheet";
  std::set<uint64_t> seen{id, copy.id()};
  for (int i = 0; i < 100; ++i) {
    // Made and dropped in turn, so the allocator may hand out one address again and again.
    auto fresh = std::make_unique<Worksheet>("T");
    EXPECT_TRUE(seen.insert(fresh->id()).second) << "sheet " << i;
  }
}

TEST(WorksheetCells, ALargeSheetCopiesWhole) {
  // Ten columns, 1, 4 and so on up to 28, in 3000 rows make 30000 cells. Odd rows hold numbers and
  // even rows hold texts.
  Worksheet s("S");
  for (int r = 1; r <= 3000; ++r)
    for (int c = 1; c <= 30; c += 3)
      s.SetValue(r, c,
                 r % 2 ? CellValue(static_cast<double>(r * c))
                       : CellValue(std::string("text of some length ") + std::to_string(r)));
  Worksheet copy(s);
  // Emptying the source shows that the copy owns its texts and does not point into the sheet it
  // came from.
  s.RemoveRows(1, 3000);
  EXPECT_EQ(copy.CellCount(), 30000u);
  EXPECT_EQ(copy.FindCell(2999, 28)->value, CellValue(2999.0 * 28));
  EXPECT_EQ(copy.FindCell(3000, 1)->value, CellValue(std::string("text of some length 3000")));
  EXPECT_EQ(s.CellCount(), 0u);
}

}  // namespace
}  // namespace kq::workbook

namespace kq::workbook {
namespace {

TEST(WorksheetCells, EveryKindOfValueReadsBackAsStored) {
  const CellValue values[] = {
      CellValue{},
      0.0,
      -1.5e300,
      true,
      false,
      CellError::Div0,
      std::string(""),
      std::string("短"),
      std::string(300, 'x'),
      Formula{"=A1", {}},
      Formula{"=SUM(B5:B35)", 42.0},
      Formula{"=\"t\"", std::string("a cached text longer than the small-string buffer")},
      Formula{"=1/0", CellError::Div0},
      Formula{"=TRUE", true},
  };
  Worksheet s("S");
  int column = 1;
  // Style 5 on each cell keeps the first one stored, as an empty value without a style would not
  // be.
  for (const CellValue& v : values) s.SetCell(2, column++, Cell{v, 5});
  column = 1;
  for (const CellValue& v : values) {
    const Cell* cell = s.FindCell(2, column);
    ASSERT_NE(cell, nullptr) << column;
    EXPECT_EQ(cell->value, v) << column;
    EXPECT_EQ(cell->style, 5u);
    EXPECT_EQ(s.StyleAt(2, column), 5u);
    EXPECT_EQ(s.CopyCell(2, column), std::optional<Cell>(*cell));
    ++column;
  }
  // Two cells looked up at once are both good until the sheet changes.
  const Cell* a = s.FindCell(2, 8);
  const Cell* b = s.FindCell(2, 9);
  EXPECT_EQ(a->value, CellValue(std::string("短")));
  EXPECT_EQ(b->value, CellValue(std::string(300, 'x')));
  // Nothing is stored here, so the style reads as 0 and there is no cell to copy.
  EXPECT_EQ(s.StyleAt(9, 9), 0u);
  EXPECT_FALSE(s.CopyCell(9, 9).has_value());
}

TEST(WorksheetCells, ReplacedAndRemovedValuesLeaveNothingBehind) {
  Worksheet s("S");
  // Each round writes over what the last one left, so texts, formulas and numbers keep replacing
  // each other in the same cells.
  for (int round = 0; round < 3; ++round) {
    for (int r = 1; r <= 50; ++r) {
      s.SetValue(r, 1, std::string("text ") + std::to_string(r * 10 + round));
      s.SetValue(r, 2, Formula{"=A" + std::to_string(r), {}});
    }
    for (int r = 1; r <= 50; r += 2) {
      s.SetValue(r, 1, static_cast<double>(r));
      s.ClearCell(r, 2);
    }
    // Takes away rows 40 to 50, leaving 39 rows, and the next round fills them again.
    s.RemoveRows(40, 11);
  }
  // Written in the last round, where r is 2 and round is 2, so 2 * 10 + 2 gives 22.
  EXPECT_EQ(s.FindCell(2, 1)->value, CellValue(std::string("text 22")));
  EXPECT_EQ(s.FindCell(3, 1)->value, CellValue(3.0));
  EXPECT_EQ(s.FindCell(2, 2)->value, CellValue(Formula{"=A2", {}}));
  EXPECT_EQ(s.FindCell(3, 2), nullptr);
  // Column 1 has all 39 rows and column 2 just the 19 even ones, 58 cells together.
  EXPECT_EQ(s.CellCount(), 39u + 39u / 2);
  Worksheet copy(s);
  s.SetValue(2, 1, std::string("changed"));
  EXPECT_EQ(copy.FindCell(2, 1)->value, CellValue(std::string("text 22")));
}

}  // namespace
}  // namespace kq::workbook

namespace kq::workbook {
namespace {

// Rows inserted and deleted anywhere, against a plain list of what each row should hold;
// the sheet keeps its rows in chunks, so edits cross chunk borders on purpose.
TEST(WorksheetRows, InsertsAndDeletesAnywhereKeepEveryRowInPlace) {
  Worksheet s("S");
  // Zero can stand for an empty row because the stored values start at 1 and the later marks lie
  // above 100000.
  std::vector<double> expected;  // value of column 1 per row, 0 for an empty row
  for (int r = 1; r <= 3000; ++r) {
    s.SetValue(r, 1, static_cast<double>(r));
    expected.push_back(r);
  }
  // A fixed seed gives the same edits on each run, so a failure can be repeated. The
  // multiplication wraps in 32 bits, and the shift drops the low bits, which vary least in such a
  // generator.
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  double mark = 100000;
  for (int step = 0; step < 400; ++step) {
    // Rows up to 50 past the end are drawn as well, where an edit has nothing to move.
    int row = 1 + static_cast<int>(next(static_cast<uint32_t>(expected.size() + 50)));
    // Every seventh step may take up to 700 rows, the others at most 5. Of the long steps 39 are
    // inserts, so the sheet stays under 32000 rows and no shift is refused for running off the
    // grid.
    int count = 1 + static_cast<int>(next(step % 7 == 0 ? 700 : 5));
    if (step % 3 == 2) {
      s.RemoveRows(row, count);
      // The list has nothing below its end to erase, and the end of the erased part is cut to its
      // size, as a removal may run past the last row.
      if (static_cast<size_t>(row) <= expected.size())
        expected.erase(
            expected.begin() + (row - 1),
            expected.begin() + std::min(expected.size(), static_cast<size_t>(row - 1 + count)));
    } else {
      s.ShiftRowsDown(row, count);
      if (static_cast<size_t>(row) <= expected.size()) {
        expected.insert(expected.begin() + (row - 1), count, 0.0);
        // A number not used before marks the first inserted row, while the others inserted with it
        // stay empty and must read as such.
        s.SetValue(row, 1, ++mark);
        expected[row - 1] = mark;
      }
    }
  }
  while (!expected.empty() && expected.back() == 0) expected.pop_back();
  // Empty rows at the end were cut from the list just before, so its length is the last row in use
  // and can be compared with UsedRange.
  size_t stored = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Cell* cell = s.FindCell(static_cast<int>(i + 1), 1);
    if (expected[i] == 0) {
      EXPECT_EQ(cell, nullptr) << "row " << i + 1;
    } else {
      ASSERT_NE(cell, nullptr) << "row " << i + 1;
      EXPECT_EQ(cell->value, CellValue(expected[i])) << "row " << i + 1;
      ++stored;
    }
  }
  EXPECT_EQ(s.CellCount(), stored);
  EXPECT_EQ(s.UsedRange()->lastRow, static_cast<int>(expected.size()));
  Worksheet copy(s);
  EXPECT_EQ(copy.FindCell(static_cast<int>(expected.size()), 1)->value, CellValue(expected.back()));
}

}  // namespace
}  // namespace kq::workbook

namespace kq::workbook {
namespace {

// The paste path: a row's cells stored in one pass, moved in or copied from where they are
// read, must read as SetCell one by one would.
TEST(WorksheetCells, CellsOfARowStoredAtOnceReadAsSetOneByOne) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, CellValue>> before;  // already in row 2
  };
  const Case cases[] = {
      {"empty row", {}},
      {"cells left and right of the span", {{1, 1.0}, {9, std::string("z")}}},
      {"a cell inside the span", {{1, 1.0}, {4, std::string("old")}, {9, 2.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One sheet gets the row as whole cells, one as pointers to cells kept elsewhere, and one cell
    // by cell as the measure for both.
    Worksheet bulk("B"), copied("C"), single("S");
    for (const auto& [column, value] : c.before) {
      bulk.SetValue(2, column, value);
      copied.SetValue(2, column, value);
      single.SetValue(2, column, value);
    }
    Font bold;
    bold.weight = 700;
    // Column 4 is a blank without a style. In the case that has "old" stored there, it must remove
    // that cell and not merely be skipped.
    std::vector<std::pair<int, Cell>> row = {
        {3, Cell{std::string("a text longer than any short string buffer"), 4}},
        {4, Cell{{}, 0}},  // a blank without a style is no cell
        {5, Cell{{}, 7}},
        {6, Cell{Formula{"=A40*2", 80.0}, 0}},
        {7, Cell{std::string("rich"), 0, TextRuns{{2, bold}}}},
        {8, Cell{true, 2}},
    };
    const std::vector<std::pair<int, Cell>> source = row;
    // These entries point into source and own nothing, so source has to outlive the call that
    // stores them. A cell without text runs passes a null pointer for them.
    std::vector<Worksheet::CellCopy> copies;
    for (const auto& [column, cell] : source)
      copies.push_back({column, cell.style, &cell.value, cell.runs.empty() ? nullptr : &cell.runs});
    // Has to come before the bulk call, which may move the contents out of row.
    for (const auto& [column, cell] : row) single.SetCell(2, column, cell);
    uint64_t revision = bulk.revision();
    bulk.SetCellsInRow(2, row);
    copied.SetCellsInRow(2, std::span<const Worksheet::CellCopy>(copies));
    EXPECT_NE(bulk.revision(), revision);
    EXPECT_EQ(bulk.CellCount(), single.CellCount());
    EXPECT_EQ(copied.CellCount(), single.CellCount());
    std::vector<std::tuple<int, int, Cell>> a, b, d;
    bulk.ForEachCell([&](int r, int col, const Cell& cell) { a.emplace_back(r, col, cell); });
    copied.ForEachCell([&](int r, int col, const Cell& cell) { d.emplace_back(r, col, cell); });
    single.ForEachCell([&](int r, int col, const Cell& cell) { b.emplace_back(r, col, cell); });
    EXPECT_EQ(a, b);
    EXPECT_EQ(d, b);
    EXPECT_EQ(source[0].second.value, CellValue(std::string("a text longer than any short string buffer")))
        << "the copies' source is left as it was";
    // The formula stored in bulk is known to look down to row 40: an edit there finds it.
    for (Worksheet* sheet : {&bulk, &copied}) {
      // An edit at row 30 lies above A40, so the formula is offered if the bulk call noted how far
      // it looks.
      std::vector<std::string> offered;
      sheet->RewriteFormulas(30, [&](const std::string& text) {
        offered.push_back(text);
        return std::optional<std::string>();
      });
      EXPECT_EQ(offered, std::vector<std::string>{"=A40*2"}) << sheet->name();
    }
  }
  Worksheet s("S");
  // Columns must rise along the list. Here 5 comes before 3, and the order has to be checked ahead
  // of the first store, or cell 5 would remain.
  std::vector<std::pair<int, Cell>> backwards = {{5, Cell{1.0, 0}}, {3, Cell{2.0, 0}}};
  EXPECT_THROW(s.SetCellsInRow(1, backwards), std::invalid_argument);
  EXPECT_EQ(s.CellCount(), 0u) << "refused before anything was stored";
}

TEST(WorksheetCells, UpdateCellDecidesFromTheStoredStyle) {
  Worksheet s("S");
  s.SetStyle(1, 1, 5);
  std::vector<StyleId> seen;
  // Builds a callback that records the style it is given and returns the value with that style.
  // The value is captured by copy because the parameter is gone once the callback runs.
  auto keepStyle = [&](CellValue v) {
    return [&seen, v](StyleId style) {
      seen.push_back(style);
      return Cell{v, style};
    };
  };
  s.UpdateCell(1, 1, keepStyle(3.0));
  s.UpdateCell(1, 2, keepStyle(std::string("new")));
  // The callback ran once for each update, with 5 for the stored cell and 0 where there was none.
  EXPECT_EQ(seen, (std::vector<StyleId>{5, 0}));
  EXPECT_EQ(s.CopyCell(1, 1), (Cell{3.0, 5}));
  EXPECT_EQ(s.CopyCell(1, 2), (Cell{std::string("new"), 0}));
  uint64_t revision = s.revision();
  s.UpdateCell(1, 2, [](StyleId) { return Cell{}; });
  EXPECT_FALSE(s.CopyCell(1, 2)) << "a blank without a style is removed";
  EXPECT_NE(s.revision(), revision);
  // The returned cell replaces the style too, so 5 gives way to 6.
  s.UpdateCell(1, 1, [](StyleId) { return Cell{Formula{"=B9", {}}, 6}; });
  EXPECT_EQ(s.StyleAt(1, 1), 6u);
  std::vector<std::string> offered;
  // Row 9 is the very row the formula reads, and an edit there still counts as within reach.
  s.RewriteFormulas(9, [&](const std::string& text) {
    offered.push_back(text);
    return std::optional<std::string>();
  });
  EXPECT_EQ(offered, std::vector<std::string>{"=B9"}) << "the replacing formula is known";
  EXPECT_EQ(s.CellCount(), 1u);
}

}  // namespace
}  // namespace kq::workbook

namespace kq::workbook {
namespace {

TEST(WorksheetCells, CellCountInRowCountsOnlyTheColumnsAsked) {
  Worksheet s("S");
  for (int c : {1, 3, 4, 255, 256}) s.SetValue(2, c, static_cast<double>(c));
  // A formatted blank is a stored cell and is counted, which makes six in the row.
  s.SetStyle(2, 5, 3);
  struct Case {
    int first, last;
    size_t expected;
  };
  // Columns 2 to 4 hold two cells, 3 and 4. Both ends of a range count, as {3, 3} and {256, 256}
  // show, and a range that ends before it starts gives 0.
  const Case cases[] = {{1, 256, 6}, {2, 4, 2}, {3, 3, 1}, {6, 254, 0}, {256, 256, 1}, {5, 4, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(s.CellCountInRow(2, c.first, c.last), c.expected) << c.first << ".." << c.last;
  EXPECT_EQ(s.CellCountInRow(1, 1, 256), 0u);
  EXPECT_EQ(s.CellCountInRow(70000 / 2, 1, 256), 0u) << "past the last row in use";
}

TEST(WorksheetCells, ColumnSpanAndViewedStylesFollowTheStoredCells) {
  Worksheet s("S");
  // Column 256 is written before column 9, so the span has to come from the columns themselves and
  // not from the order of writing.
  s.SetCell(3, 256, Cell{7.0, 4});
  s.SetCell(3, 9, Cell{std::string("t"), 2});
  s.SetStyle(65536, 1, 6);
  s.SetValue(65536, 1, CellValue{});  // a formatted blank stays
  s.SetValue(5, 5, 1.0);
  // The row's one cell goes away again, so row 5 must have no span although it was once used.
  s.ClearCell(5, 5);
  struct Case {
    int row;
    std::optional<std::pair<int, int>> span;
  };
  const Case cases[] = {
      {1, std::nullopt}, {3, std::pair{9, 256}}, {5, std::nullopt}, {65536, std::pair{1, 1}}};
  for (const Case& c : cases) EXPECT_EQ(s.ColumnSpan(c.row), c.span) << "row " << c.row;
  EXPECT_EQ(s.ViewCell(3, 9).style, 2u);
  EXPECT_EQ(s.ViewCell(3, 256).style, 4u);
  EXPECT_EQ(s.ViewCell(65536, 1).style, 6u);
  EXPECT_EQ(s.ViewCell(65536, 1).kind, CellView::Kind::Blank);
  EXPECT_EQ(s.ViewCell(3, 10).style, 0u) << "not stored";
  std::vector<std::pair<int, StyleId>> seen;
  // Covers the whole grid, so the visit must pass over the empty rows between 3 and 65536 and
  // still report the cells in order.
  s.ForEachViewIn({1, 1, kXlsLimits.rows, kXlsLimits.columns},
                  [&](int row, int, const CellView& v) { seen.emplace_back(row, v.style); });
  EXPECT_EQ(seen, (std::vector<std::pair<int, StyleId>>{{3, 2}, {3, 4}, {65536, 6}}));
  EXPECT_EQ(Worksheet("Empty").ColumnSpan(1), std::nullopt);
}

TEST(WorksheetCells, ValueReadsHandNumbersApartAndLeaveBlanksOut) {
  Worksheet s("S");
  s.SetValue(1, 2, 1.5);
  s.SetCell(1, 3, Cell{CellValue{}, 3});  // a formatted blank
  // Has a style but no value, so neither callback may be called for it.
  s.SetValue(1, 4, "text");
  s.SetValue(2, 1, 9.0);  // left of the area
  s.SetValue(2, 3, Formula{"=1", {}});
  s.SetValue(3, 2, true);
  s.SetValue(3, 4, -2.0);
  s.SetValue(3, 5, 8.0);  // right of the area
  s.SetValue(4, 3, CellError::NA);
  // Rows past several chunks of the row store, the area ending past the last row.
  for (int row = 600; row <= 1700; row += 550) s.SetValue(row, 3, double(row));
  std::vector<std::string> seen;
  auto number = [&](int row, int column, double v) {
    // The cast cuts the fraction off, which is why 1.5 in cell (1,2) is expected as "1,2 1".
    seen.push_back(std::to_string(row) + "," + std::to_string(column) + " " + std::to_string(int(v)));
  };
  auto other = [&](int row, int column, const CellView& v) {
    // The kind is written as its number in the enumeration, so the expected texts depend on the
    // order of its members.
    seen.push_back(std::to_string(row) + "," + std::to_string(column) + " kind " + std::to_string(int(v.kind)));
  };
  // The area takes columns 2 to 4. The 9.0 in column 1 and the 8.0 in column 5 are left out, and
  // the formula goes to the second callback.
  s.ForEachValueIn({1, 2, 2000, 4}, number, other);
  EXPECT_EQ(seen, (std::vector<std::string>{"1,2 1", "1,4 kind 4", "2,3 kind 5", "3,2 kind 2", "3,4 -2",
                                            "4,3 kind 3", "600,3 600", "1150,3 1150", "1700,3 1700"}));
  seen.clear();
  // Row 600 is the last row of this area and belongs to it, while 1150 is beyond.
  s.ForEachValueIn({2, 3, 600, 3}, number, other);
  EXPECT_EQ(seen, (std::vector<std::string>{"2,3 kind 5", "4,3 kind 3", "600,3 600"}));
  seen.clear();
  s.ForEachValueIn({1800, 1, 1900, 5}, number, other);
  // The first row lies after the last one, so the area is empty.
  s.ForEachValueIn({5, 1, 4, 5}, number, other);
  EXPECT_TRUE(seen.empty()) << "past the last row, and an empty area";
}

TEST(SlotPool, BlocksFitTheirSizeAndComeBackForTheSameSize) {
  // This resource gives memory back only when it is destroyed, so a block that is returned again
  // must come from the pool's own lists. It is declared first because the pool needs it as long as
  // it lives.
  std::pmr::monotonic_buffer_resource upstream;
  SlotPool pool(&upstream);
  // The blocks are 320 and 336 bytes, neighbouring sizes that differ by one step of 16.
  void* row20 = pool.allocate(20 * 16, 8);
  void* row21 = pool.allocate(21 * 16, 8);
  void* row20b = pool.allocate(20 * 16, 8);
  auto* a = static_cast<char*>(row20);
  auto* b = static_cast<char*>(row21);
  auto* c = static_cast<char*>(row20b);
  // Exact sizes, none overlapping: each starts at or past the end of the one before.
  EXPECT_GE(std::abs(b - a), 20 * 16);
  EXPECT_GE(std::abs(c - b), 20 * 16);
  // The request asked for an alignment of 8, but the block starts at a multiple of 16.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(row21) % 16, 0u);
  pool.deallocate(row20, 20 * 16, 8);
  // The free block of 320 bytes is too small for 336 and must be left alone, and the next request
  // for 320 gets it back.
  EXPECT_NE(pool.allocate(21 * 16, 8), row20) << "a block goes only to its own size";
  EXPECT_EQ(pool.allocate(20 * 16, 8), row20);
  // Past the lists: straight from upstream and back to it.
  void* large = pool.allocate(SlotPool::kLargest + 16, 8);
  EXPECT_NE(large, nullptr);
  // The size has to be the one asked for, as it is what tells a large block from one kept in the
  // lists.
  pool.deallocate(large, SlotPool::kLargest + 16, 8);
}

TEST(WorksheetCells, RowsOfEveryLengthKeepTheirCellsWhenOthersComeAndGo) {
  // Rows grow one cell at a time, are cleared and refilled, so that their memory moves
  // between sizes and is taken by other rows: every cell must read as last written.
  Worksheet s("S");
  for (int round = 0; round < 3; ++round) {
    // Row r gets 6 * r cells, so row 40 has 240 and the rows go through many sizes. The value
    // encodes round, row and column, so a cell that ends up in the wrong place is recognised.
    for (int row = 1; row <= 40; ++row)
      for (int c = 1; c <= row * 6 && c <= kXlsLimits.columns; ++c)
        s.SetCell(row, c, Cell{double(round * 100000 + row * 1000 + c), StyleId(row % 3)});
    // Empties rows 2, 5 and so on to 38, going over all columns, also those never filled. The next
    // round then fills them again.
    for (int row = 2; row <= 40; row += 3)
      for (int c = 1; c <= kXlsLimits.columns; ++c) s.ClearCell(row, c);
  }
  for (int row = 1; row <= 40; ++row) {
    // These are the rows the inner loop above emptied, and the last round left them that way.
    const bool cleared = row % 3 == 2;
    EXPECT_EQ(s.CellCountInRow(row, 1, kXlsLimits.columns), cleared ? 0u : size_t(std::min(row * 6, kXlsLimits.columns)));
    if (cleared) continue;
    for (int c = 1; c <= row * 6 && c <= kXlsLimits.columns; ++c) {
      const CellView v = s.ViewCell(row, c);
      ASSERT_EQ(v.kind, CellView::Kind::Number) << row << "," << c;
      // The last round is number 2, which gives the 200000.
      EXPECT_EQ(v.number, double(200000 + row * 1000 + c));
      EXPECT_EQ(v.style, StyleId(row % 3));
    }
  }
  // A row stored at once that then gets cells after, before and among its own.
  std::vector<std::pair<int, Cell>> line;
  for (int c = 2; c <= 40; c += 2) line.emplace_back(c, Cell{double(c), 1});
  s.SetCellsInRow(50, line);
  // Column 41 goes after the row's last cell, 1 before its first and 3 between two, which covers
  // each place a cell can be added.
  s.SetCell(50, 41, Cell{41.0, 0});
  s.SetCell(50, 1, Cell{1.0, 0});
  s.SetCell(50, 3, Cell{3.0, 0});
  std::vector<int> columns;
  s.ForEachViewIn({50, 1, 50, kXlsLimits.columns}, [&](int, int c, const CellView& v) {
    EXPECT_EQ(v.number, double(c));
    columns.push_back(c);
  });
  // Twenty even columns from 2 to 40 and the three added ones.
  EXPECT_EQ(columns.size(), 23u);
  EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end()));
  Worksheet copy(s);
  // Row 40 goes to 140 with its cells. Its last value is 200000 + 40000 + 240, and the copy taken
  // before must still have it in row 40.
  s.ShiftRowsDown(1, 100);
  EXPECT_EQ(copy.ViewCell(40, 240).number, 240240.0);
  EXPECT_EQ(s.ViewCell(140, 240).number, 240240.0);
  EXPECT_EQ(s.ViewCell(40, 240).kind, CellView::Kind::Blank);
}

TEST(WorksheetCells, SetValueReplacesTheValueAndKeepsWhatFormatTheCellHas) {
  struct Case {
    const char* what;
    StyleId styleBefore;  // 0: a cell holding a value without a format
    bool storedBefore;
    CellValue value;
    bool storedAfter;
  };
  // The cases differ in whether a value, a format or nothing was there before. An empty value
  // removes the cell only if it has no format to keep.
  const Case cases[] = {
      {"number into a formatted cell", 3, true, 2.5, true},
      {"text into a formatted blank", 3, false, std::string("t"), true},
      {"nothing into a formatted cell", 3, true, CellValue{}, true},
      {"nothing into an unformatted cell", 0, true, CellValue{}, false},
      {"number where nothing is", 0, false, 1.0, true},
      {"formula over a text", 0, true, Formula{"=A9", {}}, true},
  };
  for (const Case& c : cases) {
    Worksheet s("S");
    // Builds the starting state: a text with the given style, a style alone, or no cell at all.
    if (c.storedBefore) s.SetCell(4, 4, Cell{std::string("before"), c.styleBefore});
    else if (c.styleBefore) s.SetStyle(4, 4, c.styleBefore);
    const uint64_t revision = s.revision();
    s.SetValue(4, 4, c.value);
    // The revision must move on in each case, also where the cell disappears.
    EXPECT_NE(s.revision(), revision) << c.what;
    EXPECT_EQ(s.CellCount(), c.storedAfter ? 1u : 0u) << c.what;
    const std::optional<Cell> cell = s.CopyCell(4, 4);
    ASSERT_EQ(cell.has_value(), c.storedAfter) << c.what;
    if (!cell) continue;
    EXPECT_EQ(cell->value, c.value) << c.what;
    // SetValue never touches the format, and a cell that is new gets style 0.
    EXPECT_EQ(cell->style, c.styleBefore) << c.what;
  }
  // A formula stored through SetValue is found by edits below the rows it reads.
  Worksheet s("S");
  s.SetValue(2, 1, std::string("x"));
  // The formula replaces a text, so its reach must also be noted when the cell already exists. It
  // reads row 9, and an edit at row 5 has to find it.
  s.SetValue(2, 1, Formula{"=A9", {}});
  std::vector<std::string> offered;
  s.RewriteFormulas(5, [&](const std::string& text) {
    offered.push_back(text);
    return std::nullopt;
  });
  EXPECT_EQ(offered, std::vector<std::string>{"=A9"});
}

}  // namespace
}  // namespace kq::workbook
