/*
 * Stores a sheet's cells sparsely, row by row, and keeps rows, merged areas and page breaks in
 * step when rows are inserted or removed. Cell writes go through SetCell or ClearCell, which
 * maintain the cell count and give the sheet a new revision. Each formula carries a reach, a row
 * number bounding how far down it looks, so RewriteFormulas can skip formulas that an edit cannot
 * touch. ShiftRowsDown and RemoveRows move positions only; the texts of stored formulas are
 * adjusted by RewriteFormulas.
 */
#include "platform/excel/model/worksheet.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory_resource>

#include "platform/basic/runtime_error.h"
#include "platform/excel/model/cell_arena.h"
#include "platform/excel/model/formula_reach.h"

namespace kq::excel {
namespace {

struct Slot {
  uint16_t column;
  int32_t reach;  // FormulaReach of a formula, 0 for other values
  Cell cell;
};

bool IsBlank(const Cell& cell) {
  return std::holds_alternative<std::monostate>(cell.value) && cell.style == 0;
}

int ReachOf(const CellValue& value) {
  if (const Formula* f = std::get_if<Formula>(&value)) return FormulaReach(f->text);
  return 0;
}

// Revisions are unique across all sheets, so that a sheet that replaced another at the same
// address is never taken for it.
uint64_t NextRevision() {
  // The first number given is 1, so a stored 0 matches no sheet. Relaxed order is enough because
  // only uniqueness matters.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Ascending row numbers that move with the rows.
struct RowIndex {
  std::vector<int> rows;

  void Add(int row) {
    auto it = std::lower_bound(rows.begin(), rows.end(), row);
    if (it == rows.end() || *it != row) rows.insert(it, row);
  }
  void ShiftFrom(int row, int by) {
    for (auto it = std::lower_bound(rows.begin(), rows.end(), row); it != rows.end(); ++it)
      *it += by;
  }
  // With rows 2, 5, 6 and 9, removing two rows from 5 drops 5 and 6, and 9 becomes 7.
  void RemoveRows(int first, int count) {
    auto from = std::lower_bound(rows.begin(), rows.end(), first);
    auto to = std::lower_bound(from, rows.end(), first + count);
    rows.erase(from, to);
    ShiftFrom(first, -count);  // what followed the gap now starts at `first`
  }
};

}  // namespace

struct RowData {
  explicit RowData(std::pmr::memory_resource* memory) : cells(memory) {}
  // Copies the cells into the given memory; a plain copy of a pmr vector would use the default
  // resource instead of the new sheet's pool.
  RowData(const RowData& o, std::pmr::memory_resource* memory)
      : cells(o.cells, memory), info(o.info), hasInfo(o.hasInfo), reach(o.reach) {}

  std::pmr::vector<Slot> cells;  // sorted by column
  RowInfo info;
  bool hasInfo = false;
  int reach = 0;  // at least the largest reach of the row's formulas

  bool Unused() const { return cells.empty() && !hasInfo; }
  Slot* Find(int column) {
    auto it = std::lower_bound(cells.begin(), cells.end(), column,
                               [](const Slot& s, int c) { return s.column < c; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
  }
};

struct Worksheet::Impl {
  static std::pmr::pool_options Pools() {
    std::pmr::pool_options options;
    // Sized for a row with every column filled, so that its storage too is asked of the pools and
    // can be reused when freed.
    options.largest_required_pool_block = kMaxColumns * sizeof(Slot);
    return options;
  }
  // Declared before the rows, so that the rows go first.
  std::unique_ptr<CellArena> arena = std::make_unique<CellArena>();
  std::pmr::unsynchronized_pool_resource memory{Pools(), arena.get()};
  // Dense by row number - 1, up to the last row in use; an insert moves pointers only.
  std::vector<std::unique_ptr<RowData>> rows;
  // Rows that may hold formulas, and among them those whose formulas may look below their
  // own row (or anywhere). An edit at row r reaches formulas at r and below, and, above r,
  // only those that look down: repeated inserts near the end of a sheet stay cheap.
  RowIndex formulaRows;
  RowIndex lookDown;
  std::vector<std::optional<ColumnInfo>> columns = std::vector<std::optional<ColumnInfo>>(kMaxColumns);
  size_t cellCount = 0;
  uint64_t revision = NextRevision();

  Impl() = default;
  // The copy gets its own arena, pool and a new revision from the member initialisers; only the
  // contents are copied, and gaps stay null.
  Impl(const Impl& o)
      : formulaRows(o.formulaRows), lookDown(o.lookDown), columns(o.columns), cellCount(o.cellCount) {
    rows.reserve(o.rows.size());
    for (const auto& r : o.rows)
      rows.push_back(r ? std::make_unique<RowData>(*r, &memory) : nullptr);
  }

  RowData* Find(int row) const {
    return row >= 1 && static_cast<size_t>(row) <= rows.size() ? rows[row - 1].get() : nullptr;
  }
  // The row must be at least 1. The reference survives later growth of `rows`, since each RowData
  // is held by pointer.
  RowData& Get(int row) {
    if (static_cast<size_t>(row) > rows.size()) rows.resize(row);
    auto& p = rows[row - 1];
    if (!p) p = std::make_unique<RowData>(&memory);
    return *p;
  }
  // Frees the row if nothing is left in it, then trims empty entries off the end: with rows 1 and
  // 4 in use, clearing row 4 shrinks the list to one entry. The row stays in formulaRows and
  // lookDown, which may name rows without formulas.
  void Release(int row) {
    auto& p = rows[row - 1];
    if (p && p->Unused()) p.reset();
    while (!rows.empty() && !rows.back()) rows.pop_back();
  }
  void NoteFormula(int row, RowData& data, int reach) {
    // Only raised here. It may be too high after a formula is replaced, which costs a needless
    // visit but misses nothing; RewriteFormulas lowers it.
    data.reach = std::max(data.reach, reach);
    formulaRows.Add(row);
    if (reach > row) lookDown.Add(row);
  }
};

Worksheet::Worksheet(std::string name) : name_(std::move(name)), impl_(std::make_unique<Impl>()) {}
Worksheet::~Worksheet() = default;
Worksheet::Worksheet(const Worksheet& o)
    : defaultRowHeightTwips(o.defaultRowHeightTwips),
      defaultColumnWidth(o.defaultColumnWidth),
      mergedAreas(o.mergedAreas),
      rowBreaks(o.rowBreaks),
      columnBreaks(o.columnBreaks),
      pageSetup(o.pageSetup),
      window(o.window),
      hidden(o.hidden),
      name_(o.name_),
      impl_(std::make_unique<Impl>(*o.impl_)) {}

const Cell* Worksheet::FindCell(int row, int column) const {
  RowData* data = impl_->Find(row);
  if (!data) return nullptr;
  Slot* slot = data->Find(column);
  return slot ? &slot->cell : nullptr;
}

void Worksheet::SetCell(int row, int column, Cell cell) {
  impl_->revision = NextRevision();
  // A blank cell is removed rather than stored, so that the cell count and UsedRange leave it out.
  if (IsBlank(cell)) {
    ClearCell(row, column);
    return;
  }
  RowData& data = impl_->Get(row);
  int reach = ReachOf(cell.value);
  auto it = std::lower_bound(data.cells.begin(), data.cells.end(), column,
                             [](const Slot& s, int c) { return s.column < c; });
  if (it != data.cells.end() && it->column == column) {
    it->cell = std::move(cell);
    it->reach = reach;
  } else {
    data.cells.insert(it, Slot{static_cast<uint16_t>(column), reach, std::move(cell)});
    ++impl_->cellCount;
  }
  if (reach) impl_->NoteFormula(row, data, reach);
}

void Worksheet::SetValue(int row, int column, CellValue value) {
  const Cell* old = FindCell(row, column);
  // The style outlives the value: emptying a cell of style 5 leaves a styled slot, while with
  // style 0 SetCell removes the cell.
  SetCell(row, column, Cell{std::move(value), old ? old->style : 0});
}

void Worksheet::SetStyle(int row, int column, StyleId style) {
  const Cell* old = FindCell(row, column);
  SetCell(row, column, Cell{old ? old->value : CellValue{}, style});
}

void Worksheet::ClearCell(int row, int column) {
  impl_->revision = NextRevision();
  RowData* data = impl_->Find(row);
  if (!data) return;
  auto it = std::lower_bound(data->cells.begin(), data->cells.end(), column,
                             [](const Slot& s, int c) { return s.column < c; });
  if (it == data->cells.end() || it->column != column) return;
  data->cells.erase(it);
  --impl_->cellCount;
  impl_->Release(row);
}

void Worksheet::ReserveCells(int row, size_t count) {
  if (count == 0) return;
  RowData& data = impl_->Get(row);
  // reserve takes a total, so the cells already there are added to the count.
  data.cells.reserve(data.cells.size() + count);
}

// Visits in row, then column order. `visit` must not add or remove cells, which would invalidate
// the loop over the row.
void Worksheet::ForEachCell(
    const std::function<void(int row, int column, const Cell&)>& visit) const {
  for (size_t r = 0; r < impl_->rows.size(); ++r) {
    if (!impl_->rows[r]) continue;
    for (const Slot& s : impl_->rows[r]->cells) visit(static_cast<int>(r + 1), s.column, s.cell);
  }
}

void Worksheet::ForEachCellInRow(int row,
                                 const std::function<void(int column, const Cell&)>& visit) const {
  if (RowData* data = impl_->Find(row))
    for (const Slot& s : data->cells) visit(s.column, s.cell);
}

size_t Worksheet::CellCount() const { return impl_->cellCount; }
uint64_t Worksheet::revision() const { return impl_->revision; }

std::optional<CellRange> Worksheet::UsedRange() const {
  std::optional<CellRange> used;
  for (size_t r = 0; r < impl_->rows.size(); ++r) {
    const RowData* data = impl_->rows[r].get();
    if (!data || data->cells.empty()) continue;
    int row = static_cast<int>(r + 1);
    // Sorted slots give the row's extent by their ends. Cells at B2, D5 and A7 yield rows 2 to 7
    // and columns 1 to 4.
    int first = data->cells.front().column, last = data->cells.back().column;
    if (!used) {
      used = CellRange{row, first, row, last};
    } else {
      used->lastRow = row;
      used->firstColumn = std::min(used->firstColumn, first);
      used->lastColumn = std::max(used->lastColumn, last);
    }
  }
  return used;
}

const RowInfo* Worksheet::FindRow(int row) const {
  RowData* data = impl_->Find(row);
  return data && data->hasInfo ? &data->info : nullptr;
}

// Creates the row's info at the sheet's default height on first use; from then on hasInfo keeps
// the row even without cells. The revision changes before the caller writes, so call this again
// for each edit.
RowInfo& Worksheet::MutableRow(int row) {
  impl_->revision = NextRevision();
  RowData& data = impl_->Get(row);
  if (!data.hasInfo) {
    data.hasInfo = true;
    data.info = RowInfo{};
    data.info.heightTwips = defaultRowHeightTwips;
  }
  return data.info;
}

void Worksheet::ForEachRow(const std::function<void(int row, const RowInfo&)>& visit) const {
  for (size_t r = 0; r < impl_->rows.size(); ++r)
    if (impl_->rows[r] && impl_->rows[r]->hasInfo)
      visit(static_cast<int>(r + 1), impl_->rows[r]->info);
}

const ColumnInfo* Worksheet::FindColumn(int column) const {
  if (column < 1 || column > kMaxColumns) return nullptr;
  const auto& c = impl_->columns[column - 1];
  return c ? &*c : nullptr;
}

ColumnInfo& Worksheet::MutableColumn(int column) {
  // at() throws std::out_of_range for a column outside 1 to kMaxColumns, where FindColumn returns
  // null.
  auto& c = impl_->columns.at(column - 1);
  if (!c) c.emplace();
  return *c;
}

void Worksheet::ForEachColumn(
    const std::function<void(int column, const ColumnInfo&)>& visit) const {
  for (int c = 0; c < kMaxColumns; ++c)
    if (impl_->columns[c]) visit(c + 1, *impl_->columns[c]);
}

void Worksheet::ShiftRowsDown(int row, int count) {
  impl_->revision = NextRevision();
  if (count <= 0) return;
  auto& rows = impl_->rows;
  if (static_cast<size_t>(row) <= rows.size()) {
    size_t keep = static_cast<size_t>(kMaxRows - count);
    // Checked before anything moves, so a refused insert leaves the rows where they were.
    for (size_t r = keep; r < rows.size(); ++r)
      if (rows[r])
        throw RuntimeError(ErrorNumber::kApplication,
                           "Cannot insert " + std::to_string(count) + " rows at row " +
                               std::to_string(row) + " of sheet \"" + name_ +
                               "\": its cells would be pushed past row " +
                               std::to_string(kMaxRows) + ".");
    size_t at = row - 1, oldSize = rows.size();
    rows.resize(oldSize + count);
    // Moved from the back because the ranges overlap. Inserting 2 rows at row 3 of 5 sends indexes
    // 2 to 4 to 4 to 6, and the moved-from pointers leave null entries at 2 and 3.
    std::move_backward(rows.begin() + at, rows.begin() + oldSize, rows.end());
    while (!rows.empty() && !rows.back()) rows.pop_back();
    impl_->formulaRows.ShiftFrom(row, count);
    impl_->lookDown.ShiftFrom(row, count);
  }
  for (CellRange& m : mergedAreas) {
    // Inserting 2 rows at row 4 moves an area on rows 4-6 to 6-8 and stretches one on rows 3-5 to
    // 3-7.
    if (m.firstRow >= row) {
      m.firstRow += count;
      m.lastRow += count;
    } else if (m.lastRow >= row) {
      m.lastRow += count;
    }
  }
  std::erase_if(mergedAreas, [](const CellRange& m) { return m.lastRow > kMaxRows; });
  for (int& b : rowBreaks)
    if (b >= row) b += count;
  std::erase_if(rowBreaks, [](int b) { return b > kMaxRows; });
}

void Worksheet::RemoveRows(int row, int count) {
  impl_->revision = NextRevision();
  if (count <= 0) return;
  int end = row + count - 1;
  auto& rows = impl_->rows;
  if (static_cast<size_t>(row) <= rows.size()) {
    size_t last = std::min(rows.size(), static_cast<size_t>(end));
    for (size_t r = row - 1; r < last; ++r)
      if (rows[r]) impl_->cellCount -= rows[r]->cells.size();
    rows.erase(rows.begin() + (row - 1), rows.begin() + last);
    while (!rows.empty() && !rows.back()) rows.pop_back();
    impl_->formulaRows.RemoveRows(row, count);
    impl_->lookDown.RemoveRows(row, count);
  }
  std::vector<CellRange> merged;
  for (CellRange m : mergedAreas) {
    if (m.lastRow < row) {
      merged.push_back(m);
      continue;
    }
    if (m.firstRow > end) {
      m.firstRow -= count;
      m.lastRow -= count;
      merged.push_back(m);
      continue;
    }
    // The area overlaps the removed rows. Removing rows 4-6 cuts an area on rows 2-5 to 2-3, turns
    // 5-9 into 4-6, and makes 4-6 end at 3, before its start, so it is dropped.
    int first = m.firstRow < row ? m.firstRow : row;
    int lastRow = m.lastRow > end ? m.lastRow - count : row - 1;
    if (lastRow < first) continue;
    m.firstRow = first;
    m.lastRow = lastRow;
    // A single cell left over is no longer a merge.
    if (m.rows() == 1 && m.columns() == 1) continue;
    merged.push_back(m);
  }
  mergedAreas = std::move(merged);
  std::vector<int> breaks;
  for (int b : rowBreaks) {
    if (b < row) breaks.push_back(b);
    else if (b > end) breaks.push_back(b - count);
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  // Removing rows 1-4 would turn a break at 5 into one above row 1, which separates nothing.
  std::erase(breaks, 1);
  rowBreaks = std::move(breaks);
}

// fromRow must be at least 1: cells without a formula have reach 0, and a fromRow of 0 would let
// them through to std::get, which throws. When `rewrite` returns nothing, the text and its reach
// are kept.
void Worksheet::RewriteFormulas(int fromRow, const FormulaRewrite& rewrite,
                                const std::function<int(int reach)>& reachAfter) {
  impl_->revision = NextRevision();
  auto visit = [&](int row) {
    RowData* data = impl_->Find(row);
    if (!data || data->reach < fromRow) return;
    int reach = 0;
    for (Slot& s : data->cells) {
      if (s.reach >= fromRow) {
        Formula& f = std::get<Formula>(s.cell.value);
        if (std::optional<std::string> text = rewrite(f.text)) {
          f.text = std::move(*text);
          // A given reachAfter derives the new reach without scanning the text again; a wide reach
          // is always rescanned. The floor of 1 keeps a formula from looking like a plain value,
          // whose reach is 0.
          s.reach = reachAfter && s.reach != kWideReach ? std::max(1, reachAfter(s.reach))
                                                        : FormulaReach(f.text);
        }
      }
      reach = std::max(reach, s.reach);
    }
    data->reach = reach;
    if (reach > row) impl_->lookDown.Add(row);
  };
  const std::vector<int>& all = impl_->formulaRows.rows;
  // Copies: visiting may add to lookDown.
  std::vector<int> above;
  // For an edit at row 100, a formula on row 50 that looks to row 120 is picked up here, while one
  // that looks no lower than its own row cannot be affected and is left out.
  for (int row : impl_->lookDown.rows) {
    if (row >= fromRow) break;
    above.push_back(row);
  }
  std::vector<int> below(std::lower_bound(all.begin(), all.end(), fromRow), all.end());
  for (int row : above) visit(row);
  for (int row : below) visit(row);
}

}  // namespace kq::excel
