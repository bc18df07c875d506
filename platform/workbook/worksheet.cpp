#include "platform/workbook/worksheet.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <memory_resource>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/cell_arena.h"
#include "platform/workbook/formula_reach.h"
#include "platform/workbook/revision.h"
#include "platform/workbook/sheet_features.h"
#include "platform/workbook/slot_pool.h"

namespace kq::workbook {
namespace {

// A stored cell in 16 bytes: numbers, booleans, errors and formatted blanks in place,
// texts and formulas by index into the sheet's pools. A million cells of a report take
// tens of megabytes, not hundreds.
// The first six in CellView's order; RichText shows as Text. Those before Text are held in place.
enum class Kind : uint8_t { Blank, Number, Boolean, Error, Text, Formula, RichText };
struct Slot {
  uint16_t column;
  Kind kind;
  StyleId style;
  union {
    double number;
    bool boolean;
    CellError error;
    uint32_t index;  // into the text, formula or rich text pool
  };
};
static_assert(sizeof(Slot) == 16);
// ViewOf copies a slot's style straight into a view, so the two types have to stay the same.
static_assert(std::is_same_v<decltype(CellView::style), StyleId>);

// The reach is kept beside the text so that RewriteFormulas can pass over a formula without
// reading it.
struct FormulaEntry {
  Formula formula;
  int reach;  // FormulaReach of the text
};

struct RichEntry {
  std::string text;
  TextRuns runs;  // never empty: a text without runs is a plain Text
};

// Values held out of line; freed places are reused. A deque, so that growing never moves
// the values already held.
template <class T>
struct Pool {
  std::deque<T> items;
  std::vector<uint32_t> free;

  // The place freed last is taken first: after Release(2), the next Add returns 2 and the deque
  // does not grow.
  uint32_t Add(T item) {
    if (!free.empty()) {
      uint32_t i = free.back();
      free.pop_back();
      items[i] = std::move(item);
      return i;
    }
    items.push_back(std::move(item));
    return static_cast<uint32_t>(items.size() - 1);
  }
  // Each index may be released once per Add. A second release would list it twice and later give
  // two cells the same place; Impl::Drop prevents this by turning the slot into a Blank.
  void Release(uint32_t i) {
    items[i] = T{};
    free.push_back(i);
  }
};

// Ascending row numbers that move with the rows.
struct RowIndex {
  std::vector<int> rows;

  // A row already listed is left alone, so the list holds no duplicates however many formulas a
  // row gets.
  void Add(int row) {
    auto it = std::lower_bound(rows.begin(), rows.end(), row);
    if (it == rows.end() || *it != row) rows.insert(it, row);
  }
  // Adding the same amount to the whole tail keeps the order. With a negative `by`, the rows of
  // the gap must be gone first, as RemoveRows sees to, or moved rows could meet them.
  void ShiftFrom(int row, int by) {
    for (auto it = std::lower_bound(rows.begin(), rows.end(), row); it != rows.end(); ++it)
      *it += by;
  }
  // With rows 2, 5, 6 and 9, removing 2 rows from 5 erases 5 and 6 and turns 9 into 7.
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
  RowData(const RowData& o, std::pmr::memory_resource* memory)
      : cells(o.cells, memory), info(o.info), hasInfo(o.hasInfo), reach(o.reach), stamp(o.stamp) {}

  std::pmr::vector<Slot> cells;  // sorted by column
  RowInfo info;
  bool hasInfo = false;
  int reach = 0;  // at least the largest reach of the row's formulas
  uint64_t stamp = 0;  // Worksheet::RowStamp

  bool Unused() const { return cells.empty() && !hasInfo; }
  // Room for `more` cells before they are inserted at `at`, which it returns moved to the
  // new memory. An empty row takes just what it is given; a full one grows by a quarter
  // (at least 4 cells), not by doubling: rows are mostly pasted whole and then get a cell
  // or two, and fresh memory is what a large sheet costs most.
  std::pmr::vector<Slot>::iterator MakeRoom(std::pmr::vector<Slot>::iterator at, size_t more) {
    const size_t size = cells.size();
    if (size + more <= cells.capacity()) return at;
    const size_t offset = static_cast<size_t>(at - cells.begin());
    // A full row of 100 cells that gets one more reserves 125; one of 8 reserves 12.
    cells.reserve(size == 0 ? more : size + std::max(more, std::max<size_t>(size / 4, 4)));
    return cells.begin() + static_cast<std::ptrdiff_t>(offset);
  }
  std::pmr::vector<Slot>::iterator Lower(int column) {
    // Rows are mostly filled without gaps towards their end: try the place the column has
    // counted from the last cell before searching.
    const size_t n = cells.size();
    if (n > 0) {
      const int last = cells[n - 1].column;
      if (column > last) return cells.end();
      // With columns 1 to 10 stored, column 7 is 3 back from the last, at index 6. A gap in
      // between puts a smaller column there, the test fails and the search below decides.
      const size_t back = static_cast<size_t>(last - column);
      if (back < n && cells[n - 1 - back].column == column) return cells.begin() + (n - 1 - back);
    }
    return std::lower_bound(cells.begin(), cells.end(), column,
                            [](const Slot& s, int c) { return s.column < c; });
  }
  Slot* Find(int column) {
    auto it = Lower(column);
    return it != cells.end() && it->column == column ? &*it : nullptr;
  }
};

// Row pointers by row number - 1, in chunks of a few hundred: inserting or deleting rows
// moves the pointers of one chunk and renumbers the chunks, so that rows inserted at a fixed
// place again and again cost the same however many rows follow.
class RowStore {
 public:
  using Ptr = std::unique_ptr<RowData>;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Ptr& operator[](size_t i) {
    size_t c = Locate(i);
    return chunks_[c][i - starts_[c]];
  }
  const Ptr& operator[](size_t i) const { return const_cast<RowStore&>(*this)[i]; }
  const Ptr& back() const { return (*this)[size_ - 1]; }
  // Calls visit(index, row) for each row held at indexes `first`..`last`, chunk by chunk.
  // REQUIRES: first <= last < size().
  template <class Visit>
  void ForEachIn(size_t first, size_t last, Visit&& visit) const {
    for (size_t c = Locate(first), i = first; i <= last; ++c) {
      const std::vector<Ptr>& chunk = chunks_[c];
      const size_t end = std::min(last + 1, starts_[c] + chunk.size());
      for (; i < end; ++i)
        if (RowData* data = chunk[i - starts_[c]].get()) visit(i, *data);
    }
  }

  void push_back(Ptr p) {
    if (chunks_.empty() || chunks_.back().size() >= kChunk) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunk);
      starts_.push_back(size_);
    }
    chunks_.back().push_back(std::move(p));
    ++size_;
  }
  void pop_back() {
    chunks_.back().pop_back();
    --size_;
    if (chunks_.back().empty()) {
      chunks_.pop_back();
      starts_.pop_back();
      hint_ = 0;
    }
  }
  void resize(size_t n) {
    while (size_ < n) push_back(nullptr);
    while (size_ > n) pop_back();
  }
  // `count` empty rows before row index `at` (at <= size()).
  void InsertBlank(size_t at, size_t count) {
    if (at >= size_) {
      resize(size_ + count);
      return;
    }
    size_t c = Locate(at);
    auto& chunk = chunks_[c];
    size_t offset = at - starts_[c];
    // The rows from `at` on move `count` places on, leaving empty pointers in their place.
    chunk.resize(chunk.size() + count);
    std::move_backward(chunk.begin() + static_cast<std::ptrdiff_t>(offset),
                       chunk.end() - static_cast<std::ptrdiff_t>(count), chunk.end());
    size_ += count;
    if (chunk.size() > 2 * kChunk) {
      // Split into pieces of kChunk.
      std::vector<std::vector<Ptr>> pieces;
      for (size_t i = 0; i < chunk.size(); i += kChunk) {
        size_t end = std::min(chunk.size(), i + kChunk);
        pieces.emplace_back(std::make_move_iterator(chunk.begin() + i),
                            std::make_move_iterator(chunk.begin() + end));
      }
      chunks_.erase(chunks_.begin() + c);
      chunks_.insert(chunks_.begin() + c, std::make_move_iterator(pieces.begin()),
                     std::make_move_iterator(pieces.end()));
    }
    Renumber(c);
  }
  // Removes row indexes [from, to).
  void Erase(size_t from, size_t to) {
    to = std::min(to, size_);
    if (from >= to) return;
    size_t c = Locate(from);
    size_t left = to - from;
    size_t offset = from - starts_[c];
    size_ -= left;
    while (left > 0) {
      auto& chunk = chunks_[c];
      size_t n = std::min(left, chunk.size() - offset);
      chunk.erase(chunk.begin() + offset, chunk.begin() + offset + n);
      left -= n;
      if (chunk.empty()) {
        chunks_.erase(chunks_.begin() + c);
      } else {
        ++c;
      }
      offset = 0;
    }
    // Neighbours that became small join, so that chunks stay few.
    for (size_t i = 0; i + 1 < chunks_.size();) {
      if (chunks_[i].size() + chunks_[i + 1].size() <= kChunk) {
        auto& into = chunks_[i];
        into.insert(into.end(), std::make_move_iterator(chunks_[i + 1].begin()),
                    std::make_move_iterator(chunks_[i + 1].end()));
        chunks_.erase(chunks_.begin() + i + 1);
      } else {
        ++i;
      }
    }
    starts_.resize(chunks_.size());
    Renumber(0);
  }

 private:
  static constexpr size_t kChunk = 512;

  // Tries the chunk of the last lookup, then the one after it, then searches for the last chunk
  // that starts at or before i. A walk through the rows in order therefore rarely searches.
  size_t Locate(size_t i) const {
    if (hint_ < chunks_.size() && i >= starts_[hint_] && i - starts_[hint_] < chunks_[hint_].size())
      return hint_;
    if (hint_ + 1 < chunks_.size() && i >= starts_[hint_ + 1] &&
        i - starts_[hint_ + 1] < chunks_[hint_ + 1].size())
      return ++hint_;
    auto it = std::upper_bound(starts_.begin(), starts_.end(), i);
    hint_ = static_cast<size_t>(it - starts_.begin()) - 1;
    return hint_;
  }
  // Recomputes the starts from chunk `from` on; those before it must still be right, since the
  // first new start is counted from its predecessor. The hint is reset because its chunk may have
  // changed.
  void Renumber(size_t from) {
    starts_.resize(chunks_.size());
    size_t start = from == 0 ? 0 : starts_[from - 1] + chunks_[from - 1].size();
    for (size_t c = from; c < chunks_.size(); ++c) {
      starts_[c] = start;
      start += chunks_[c].size();
    }
    hint_ = 0;
  }

  std::vector<std::vector<Ptr>> chunks_;
  std::vector<size_t> starts_;  // the first row index of each chunk
  size_t size_ = 0;
  // Const lookups write this too, so threads that read the same sheet at once need a lock around
  // it.
  mutable size_t hint_ = 0;  // the chunk of the last lookup; access is mostly in order
};

struct Worksheet::Impl {
  // Declared before the rows, so that the rows go first.
  std::unique_ptr<CellArena> arena = std::make_unique<CellArena>();
  SlotPool memory{arena.get()};
  // By row number - 1, up to the last row in use.
  RowStore rows;
  Pool<std::string> texts;
  Pool<FormulaEntry> formulas;
  Pool<RichEntry> richTexts;
  // Rows that may hold formulas, and among them those whose formulas may look below their
  // own row (or anywhere). An edit at row r reaches formulas at r and below, and, above r,
  // only those that look down: repeated inserts near the end of a sheet stay cheap.
  RowIndex formulaRows;
  RowIndex lookDown;
  // By column - 1, up to the last column with properties of its own.
  std::vector<std::optional<ColumnInfo>> columns;
  size_t cellCount = 0;
  uint64_t stamps = 0;  // the last row stamp handed out
  const SheetLimits* limits;  // the sheet's
  // Taken from the shared counter only when asked for after a change: writes stay free of
  // atomic operations.
  mutable uint64_t revision = NextRevision();
  mutable bool changed = false;
  // UsedRange as worked out at revision `usedAt` (0: never): a save asks more than once.
  mutable uint64_t usedAt = 0;
  mutable std::optional<CellRange> used;
  // Cells handed out by FindCell, built from their slots; dropped at every change.
  mutable std::unordered_map<uint64_t, std::unique_ptr<Cell>> found;

  explicit Impl(const SheetLimits* sheetLimits) : limits(sheetLimits) {}
  Impl(const Impl& o, const SheetLimits* sheetLimits)
      : texts(o.texts),
        formulas(o.formulas),
        richTexts(o.richTexts),
        formulaRows(o.formulaRows),
        lookDown(o.lookDown),
        columns(o.columns),
        cellCount(o.cellCount),
        stamps(o.stamps),
        limits(sheetLimits) {
    for (size_t i = 0; i < o.rows.size(); ++i) {
      const auto& r = o.rows[i];
      rows.push_back(r ? std::make_unique<RowData>(*r, &memory) : nullptr);
    }
  }

  void Touch() {
    changed = true;
    if (!found.empty()) found.clear();
  }
  RowData* Find(int row) const {
    return row >= 1 && static_cast<size_t>(row) <= rows.size() ? rows[row - 1].get() : nullptr;
  }
  // The row, made when absent, for a change.
  RowData& Get(int row) {
    if (static_cast<size_t>(row) > rows.size()) rows.resize(row);
    auto& p = rows[row - 1];
    if (!p) p = std::make_unique<RowData>(&memory);
    Changed(*p);
    return *p;
  }
  void Changed(RowData& data) { data.stamp = ++stamps; }
  void Release(int row) {
    auto& p = rows[row - 1];
    if (p && p->Unused()) p.reset();
    while (!rows.empty() && !rows.back()) rows.pop_back();
  }
  void NoteFormula(int row, RowData& data, int reach) {
    data.reach = std::max(data.reach, reach);
    formulaRows.Add(row);
    if (reach > row) lookDown.Add(row);
  }

  int ReachOf(const Slot& s) const {
    return s.kind == Kind::Formula ? formulas.items[s.index].reach : 0;
  }

  // Gives up what the slot holds out of line; the slot is then a blank.
  void Drop(Slot& s) {
    if (s.kind >= Kind::Text) ReleasePooled(s);
    s.kind = Kind::Blank;
  }
  void ReleasePooled(Slot& s) {
    switch (s.kind) {
      case Kind::Text:
        texts.Release(s.index);
        break;
      case Kind::Formula:
        formulas.Release(s.index);
        break;
      case Kind::RichText:
        richTexts.Release(s.index);
        break;
      default:
        break;
    }
  }
  // Stores `value`, with `*runs` when it is a text, into the (dropped) slot; returns the
  // formula's reach, -1 for others. Moves from a CellValue&& and non-const runs, copies
  // from const ones: a value is copied at most once on its way in.
  template <class Value, class Runs>
  int Store(Slot& s, Value&& value, Runs* runs) {
    switch (value.index()) {
      case 0:
        s.kind = Kind::Blank;
        return -1;
      case 1:
        s.kind = Kind::Number;
        s.number = *std::get_if<double>(&value);
        return -1;
      case 2: {
        auto&& text = std::get<std::string>(std::forward<Value>(value));
        if (runs && !runs->empty()) {
          s.kind = Kind::RichText;
          s.index = richTexts.Add(
              RichEntry{std::string(std::forward<decltype(text)>(text)), TextRuns(std::move(*runs))});
          return -1;
        }
        s.kind = Kind::Text;
        s.index = texts.Add(std::string(std::forward<decltype(text)>(text)));
        return -1;
      }
      case 3:
        s.kind = Kind::Boolean;
        s.boolean = *std::get_if<bool>(&value);
        return -1;
      case 4:
        s.kind = Kind::Error;
        s.error = *std::get_if<CellError>(&value);
        return -1;
      default: {
        Formula f = std::get<Formula>(std::forward<Value>(value));
        int reach = FormulaReach(f.text, *limits);
        s.kind = Kind::Formula;
        s.index = formulas.Add(FormulaEntry{std::move(f), reach});
        return reach;
      }
    }
  }
  int Store(Slot& s, CellValue&& value) { return Store(s, std::move(value), static_cast<TextRuns*>(nullptr)); }
  CellValue ValueOf(const Slot& s) const {
    switch (s.kind) {
      case Kind::Blank:
        return {};
      case Kind::Number:
        return s.number;
      case Kind::Boolean:
        return s.boolean;
      case Kind::Error:
        return s.error;
      case Kind::Text:
        return texts.items[s.index];
      case Kind::Formula:
        return formulas.items[s.index].formula;
      case Kind::RichText:
        return richTexts.items[s.index].text;
    }
    return {};
  }
  Cell CellOf(const Slot& s) const {
    if (s.kind == Kind::RichText) {
      const RichEntry& e = richTexts.items[s.index];
      return Cell{e.text, s.style, e.runs};
    }
    return Cell{ValueOf(s), s.style};
  }
  CellView ViewOf(const Slot& s) const {
    CellView v;
    v.kind = s.kind == Kind::RichText ? CellView::Kind::Text : static_cast<CellView::Kind>(s.kind);
    v.style = s.style;
    switch (s.kind) {
      case Kind::Blank:
        break;
      case Kind::Number:
        v.number = s.number;
        break;
      case Kind::Boolean:
        v.boolean = s.boolean;
        break;
      case Kind::Error:
        v.error = s.error;
        break;
      case Kind::Text:
        v.text = &texts.items[s.index];
        break;
      case Kind::Formula:
        v.formula = &formulas.items[s.index].formula;
        break;
      case Kind::RichText:
        v.text = &richTexts.items[s.index].text;
        v.runs = &richTexts.items[s.index].runs;
        break;
    }
    return v;
  }
};

uint64_t Worksheet::NextId() { return NextRevision(); }

Worksheet::Worksheet(std::string name, SheetLimits limits)
    : name_(std::move(name)), limits_(limits), impl_(std::make_unique<Impl>(&limits_)) {}
Worksheet::~Worksheet() = default;
Worksheet::Worksheet(const Worksheet& o)
    : SheetProperties(o),
      name_(o.name_),
      limits_(o.limits_),
      impl_(std::make_unique<Impl>(*o.impl_, &limits_)) {}

void Worksheet::SetLimits(const SheetLimits& limits) {
  limits_ = limits;
  if (impl_->columns.size() > static_cast<size_t>(limits.columns)) {
    impl_->Touch();
    impl_->columns.resize(limits.columns);
  }
  if (impl_->rows.size() > static_cast<size_t>(limits.rows)) {
    impl_->Touch();
    impl_->rows.resize(limits.rows);
    while (!impl_->rows.empty() && !impl_->rows.back()) impl_->rows.pop_back();
  }
}

const Cell* Worksheet::FindCell(int row, int column) const {
  RowData* data = impl_->Find(row);
  if (!data) return nullptr;
  Slot* slot = data->Find(column);
  if (!slot) return nullptr;
  auto& cell = impl_->found[CellKey(row, column)];
  if (!cell) cell = std::make_unique<Cell>(impl_->CellOf(*slot));
  return cell.get();
}

// The result belongs to the caller and survives later changes, unlike that of FindCell.
std::optional<Cell> Worksheet::CopyCell(int row, int column) const {
  RowData* data = impl_->Find(row);
  Slot* slot = data ? data->Find(column) : nullptr;
  if (!slot) return std::nullopt;
  return impl_->CellOf(*slot);
}

StyleId Worksheet::StyleAt(int row, int column) const {
  RowData* data = impl_->Find(row);
  Slot* slot = data ? data->Find(column) : nullptr;
  return slot ? slot->style : 0;
}

void Worksheet::SetCell(int row, int column, Cell cell) {
  impl_->Touch();
  if (std::holds_alternative<std::monostate>(cell.value) && cell.style == 0) {
    ClearCell(row, column);
    return;
  }
  RowData& data = impl_->Get(row);
  auto it = data.Lower(column);
  Slot* slot;
  if (it != data.cells.end() && it->column == column) {
    slot = &*it;
    impl_->Drop(*slot);
  } else {
    Slot fresh{};
    fresh.column = static_cast<uint16_t>(column);
    slot = &*data.cells.insert(data.MakeRoom(it, 1), fresh);
    ++impl_->cellCount;
  }
  slot->style = cell.style;
  if (int reach = impl_->Store(*slot, std::move(cell.value), &cell.runs); reach >= 0)
    impl_->NoteFormula(row, data, reach);
}

void Worksheet::SetValue(int row, int column, CellValue value) {
  // One look-up when the cell is there: most writes fill cells a paste has formatted.
  RowData* data = impl_->Find(row);
  Slot* slot = data ? data->Find(column) : nullptr;
  if (!slot || (std::holds_alternative<std::monostate>(value) && slot->style == 0)) {
    SetCell(row, column, Cell{std::move(value), slot ? slot->style : 0});
    return;
  }
  impl_->Touch();
  impl_->Changed(*data);
  impl_->Drop(*slot);
  if (int reach = impl_->Store(*slot, std::move(value)); reach >= 0) impl_->NoteFormula(row, *data, reach);
}

void Worksheet::SetStyle(int row, int column, StyleId style) {
  RowData* data = impl_->Find(row);
  Slot* slot = data ? data->Find(column) : nullptr;
  if (!slot) {
    SetCell(row, column, Cell{{}, style});
    return;
  }
  impl_->Touch();
  impl_->Changed(*data);
  slot->style = style;
  if (slot->kind == Kind::Blank && style == 0) ClearCell(row, column);
}

void Worksheet::ClearCell(int row, int column) {
  impl_->Touch();
  RowData* data = impl_->Find(row);
  if (!data) return;
  auto it = data->Lower(column);
  if (it == data->cells.end() || it->column != column) return;
  impl_->Changed(*data);
  impl_->Drop(*it);
  data->cells.erase(it);
  --impl_->cellCount;
  impl_->Release(row);
}

void Worksheet::UpdateCell(int row, int column, FunctionRef<Cell(StyleId)> decide) {
  RowData* data = impl_->Find(row);
  Slot* slot = data ? data->Find(column) : nullptr;
  Cell cell = decide(slot ? slot->style : 0);
  if (!slot || (std::holds_alternative<std::monostate>(cell.value) && cell.style == 0)) {
    SetCell(row, column, std::move(cell));
    return;
  }
  impl_->Touch();
  impl_->Changed(*data);
  impl_->Drop(*slot);
  slot->style = cell.style;
  if (int reach = impl_->Store(*slot, std::move(cell.value), &cell.runs); reach >= 0)
    impl_->NoteFormula(row, *data, reach);
}

namespace {

// What PutCellsInRow reads of each kind of cell.
int ColumnOf(const std::pair<int, Cell>& c) { return c.first; }
int ColumnOf(const Worksheet::CellCopy& c) { return c.column; }
bool Unstored(const std::pair<int, Cell>& c) {
  return std::holds_alternative<std::monostate>(c.second.value) && c.second.style == 0;
}
bool Unstored(const Worksheet::CellCopy& c) {
  return std::holds_alternative<std::monostate>(*c.value) && c.style == 0;
}

}  // namespace

template <class Item>
void Worksheet::PutCellsInRow(int row, std::span<Item> cells) {
  constexpr bool kCopies = std::is_same_v<std::remove_const_t<Item>, CellCopy>;
  auto style = [](Item& item) {
    if constexpr (kCopies) return item.style; else return item.second.style;
  };
  auto store = [&](Slot& slot, Item& item) {
    if constexpr (kCopies)
      return impl_->Store(slot, *item.value, item.runs);
    else
      return impl_->Store(slot, std::move(item.second.value), &item.second.runs);
  };
  if (cells.empty()) return;
  for (size_t i = 1; i < cells.size(); ++i)
    if (ColumnOf(cells[i]) <= ColumnOf(cells[i - 1]))
      throw std::invalid_argument("SetCellsInRow: columns must go left to right");
  const int first = ColumnOf(cells.front()), last = ColumnOf(cells.back());
  RowData& data = impl_->Get(row);
  auto at = data.Lower(first);
  if (at != data.cells.end() && at->column <= last) {
    // Cells already stored in between: one at a time, each replacing its own.
    for (Item& item : cells) {
      if constexpr (kCopies)
        SetCell(row, item.column, Cell{*item.value, item.style, item.runs ? *item.runs : TextRuns{}});
      else
        SetCell(row, item.first, std::move(item.second));
    }
    return;
  }
  impl_->Touch();
  size_t stored = 0;
  for (const Item& item : cells)
    if (!Unstored(item)) ++stored;
  if (data.cells.empty() && stored > 0) {
    // A row filled at once (a pasted row) also gets room for the blank columns left of and
    // between its cells, up to a quarter more (at least 4): a fill writes there next (a
    // running number beside a pasted model row), and a row that grows moves all its cells.
    const size_t blank = static_cast<size_t>(last) - stored;
    data.cells.reserve(stored + std::min(blank, std::max<size_t>(stored / 4, 4)));
    at = data.cells.begin();
  }
  const size_t offset = static_cast<size_t>(at - data.cells.begin());
  data.cells.insert(data.MakeRoom(at, stored), stored, Slot{});
  Slot* slot = data.cells.data() + offset;
  for (Item& item : cells) {
    if (Unstored(item)) continue;
    slot->column = static_cast<uint16_t>(ColumnOf(item));
    slot->style = style(item);
    if (int reach = store(*slot, item); reach >= 0) impl_->NoteFormula(row, data, reach);
    ++slot;
  }
  impl_->cellCount += stored;
  impl_->Release(row);
}

void Worksheet::SetCellsInRow(int row, std::span<std::pair<int, Cell>> cells) {
  PutCellsInRow(row, cells);
}

void Worksheet::SetCellsInRow(int row, std::span<const CellCopy> cells) { PutCellsInRow(row, cells); }

void Worksheet::ReserveCells(int row, size_t count) {
  if (count == 0) return;
  RowData& data = impl_->Get(row);
  // Lets the next `count` new cells go in without moving the row to new memory.
  data.cells.reserve(data.cells.size() + count);
}

// Builds a temporary Cell for each visit, copying its text or formula; the reference ends with the
// call. The visitor must not change cells, as the loop holds places in the row.
void Worksheet::ForEachCell(
    const std::function<void(int row, int column, const Cell&)>& visit) const {
  for (size_t r = 0; r < impl_->rows.size(); ++r) {
    if (!impl_->rows[r]) continue;
    for (const Slot& s : impl_->rows[r]->cells)
      visit(static_cast<int>(r + 1), s.column, impl_->CellOf(s));
  }
}

void Worksheet::ForEachCellInRow(int row,
                                 const std::function<void(int column, const Cell&)>& visit) const {
  if (RowData* data = impl_->Find(row))
    for (const Slot& s : data->cells) visit(s.column, impl_->CellOf(s));
}

size_t Worksheet::CellCount() const { return impl_->cellCount; }

CellView Worksheet::ViewCell(int row, int column) const {
  RowData* data = impl_->Find(row);
  Slot* slot = data ? data->Find(column) : nullptr;
  return slot ? impl_->ViewOf(*slot) : CellView{};
}

void Worksheet::ForEachViewIn(const CellRange& area,
                              FunctionRef<void(int row, int column, const CellView&)> visit) const {
  int last = std::min(area.lastRow, static_cast<int>(impl_->rows.size()));
  for (int row = std::max(area.firstRow, 1); row <= last; ++row) {
    RowData* data = impl_->rows[row - 1].get();
    if (!data) continue;
    for (auto it = data->Lower(area.firstColumn);
         it != data->cells.end() && it->column <= area.lastColumn; ++it)
      visit(row, it->column, impl_->ViewOf(*it));
  }
}

void Worksheet::ForEachValueIn(const CellRange& area,
                               FunctionRef<void(int row, int column, double)> number,
                               FunctionRef<void(int row, int column, const CellView&)> other) const {
  const int first = std::max(area.firstRow, 1);
  const int last = std::min(area.lastRow, static_cast<int>(impl_->rows.size()));
  if (first > last) return;
  impl_->rows.ForEachIn(size_t(first - 1), size_t(last - 1), [&](size_t index, RowData& data) {
    const int row = static_cast<int>(index + 1);
    for (auto it = data.Lower(area.firstColumn); it != data.cells.end() && it->column <= area.lastColumn;
         ++it) {
      if (it->kind == Kind::Number) number(row, it->column, it->number);
      else if (it->kind != Kind::Blank) other(row, it->column, impl_->ViewOf(*it));
    }
  });
}

void Worksheet::ForEachFormula(
    const std::function<void(int row, int column, const Formula& formula)>& visit) const {
  for (int row : impl_->formulaRows.rows) {
    RowData* data = impl_->Find(row);
    // The index may list rows whose formulas have since been cleared or overwritten, so the row
    // and each slot are tested again.
    if (!data) continue;
    for (const Slot& s : data->cells)
      if (s.kind == Kind::Formula) visit(row, s.column, impl_->formulas.items[s.index].formula);
  }
}

size_t Worksheet::CellCountInRow(int row, int firstColumn, int lastColumn) const {
  RowData* data = impl_->Find(row);
  if (!data || firstColumn > lastColumn) return 0;
  // With columns 2, 4 and 7 stored, the range 3 to 7 gives places 3 and 1, so 2 cells. A reversed
  // range is refused above because the difference could be negative.
  return static_cast<size_t>(data->Lower(lastColumn + 1) - data->Lower(firstColumn));
}
std::optional<std::pair<int, int>> Worksheet::ColumnSpan(int row) const {
  RowData* data = impl_->Find(row);
  if (!data || data->cells.empty()) return std::nullopt;
  return std::pair<int, int>(data->cells.front().column, data->cells.back().column);
}

uint64_t Worksheet::RowStamp(int row) const {
  const RowData* data = impl_->Find(row);
  return data ? data->stamp : 0;
}

// However many writes came before, one call takes one number, and calls without a change in
// between return the same one.
uint64_t Worksheet::revision() const {
  if (impl_->changed) {
    impl_->revision = NextRevision();
    impl_->changed = false;
  }
  return impl_->revision;
}

std::optional<CellRange> Worksheet::UsedRange() const {
  const uint64_t now = revision();
  if (impl_->usedAt == now) return impl_->used;
  std::optional<CellRange> used;
  for (size_t r = 0; r < impl_->rows.size(); ++r) {
    const RowData* data = impl_->rows[r].get();
    if (!data || data->cells.empty()) continue;
    int row = static_cast<int>(r + 1);
    int first = data->cells.front().column, last = data->cells.back().column;
    if (!used) {
      used = CellRange{row, first, row, last};
    } else {
      used->lastRow = row;
      used->firstColumn = std::min(used->firstColumn, first);
      used->lastColumn = std::max(used->lastColumn, last);
    }
  }
  impl_->usedAt = now;
  impl_->used = used;
  return used;
}

const RowInfo* Worksheet::FindRow(int row) const {
  RowData* data = impl_->Find(row);
  return data && data->hasInfo ? &data->info : nullptr;
}

// The change is counted when the reference is taken, so take it anew for each change. From then on
// hasInfo keeps the row even without cells.
RowInfo& Worksheet::MutableRow(int row) {
  impl_->Touch();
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
  if (column < 1 || static_cast<size_t>(column) > impl_->columns.size()) return nullptr;
  const auto& c = impl_->columns[column - 1];
  return c ? &*c : nullptr;
}

ColumnInfo& Worksheet::MutableColumn(int column) {
  if (column < 1 || column > limits_.columns)
    throw std::out_of_range("column " + std::to_string(column) + " is outside the sheet");
  auto& columns = impl_->columns;
  if (static_cast<size_t>(column) > columns.size()) columns.resize(column);
  impl_->Touch();
  auto& c = columns[column - 1];
  if (!c) c.emplace();
  return *c;
}

void Worksheet::ForEachColumn(
    const std::function<void(int column, const ColumnInfo&)>& visit) const {
  for (size_t c = 0; c < impl_->columns.size(); ++c)
    if (impl_->columns[c]) visit(static_cast<int>(c + 1), *impl_->columns[c]);
}

void Worksheet::ShiftRowsDown(int row, int count) {
  impl_->Touch();
  if (count <= 0) return;
  auto& rows = impl_->rows;
  if (static_cast<size_t>(row) <= rows.size()) {
    size_t keep = static_cast<size_t>(std::max(limits_.rows - count, 0));
    for (size_t r = keep; r < rows.size(); ++r)
      if (rows[r])
        throw RuntimeError(ErrorNumber::kApplication,
                           "Cannot insert " + std::to_string(count) + " rows at row " +
                               std::to_string(row) + " of sheet \"" + name_ +
                               "\": its cells would be pushed past row " +
                               std::to_string(limits_.rows) + ".");
    rows.InsertBlank(row - 1, count);
    while (!rows.empty() && !rows.back()) rows.pop_back();
    impl_->formulaRows.ShiftFrom(row, count);
    impl_->lookDown.ShiftFrom(row, count);
  }
  for (CellRange& m : mergedAreas) {
    if (m.firstRow >= row) {
      m.firstRow += count;
      m.lastRow += count;
    } else if (m.lastRow >= row) {
      m.lastRow += count;
    }
  }
  std::erase_if(mergedAreas, [&](const CellRange& m) { return m.lastRow > limits_.rows; });
  for (int& b : rowBreaks)
    if (b >= row) b += count;
  std::erase_if(rowBreaks, [&](int b) { return b > limits_.rows; });
  InsertRowsInFeatures(*this, row, count);
}

void Worksheet::RemoveRows(int row, int count) {
  impl_->Touch();
  if (count <= 0) return;
  int end = row + count - 1;
  auto& rows = impl_->rows;
  if (static_cast<size_t>(row) <= rows.size()) {
    size_t last = std::min(rows.size(), static_cast<size_t>(end));
    for (size_t r = row - 1; r < last; ++r) {
      if (!rows[r]) continue;
      impl_->cellCount -= rows[r]->cells.size();
      for (Slot& s : rows[r]->cells) impl_->Drop(s);
    }
    rows.Erase(row - 1, last);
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
    int first = m.firstRow < row ? m.firstRow : row;
    int lastRow = m.lastRow > end ? m.lastRow - count : row - 1;
    if (lastRow < first) continue;
    m.firstRow = first;
    m.lastRow = lastRow;
    if (m.rows() == 1 && m.columns() == 1) continue;
    merged.push_back(m);
  }
  mergedAreas = std::move(merged);
  std::vector<int> breaks;
  for (int b : rowBreaks) {
    if (b < row)
      breaks.push_back(b);
    else if (b > end)
      breaks.push_back(b - count);
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  std::erase(breaks, 1);
  rowBreaks = std::move(breaks);
  DeleteRowsInFeatures(*this, row, count);
}

void Worksheet::RewriteFormulas(int fromRow, FormulaRewrite rewrite,
                                const std::function<int(int reach)>& reachAfter) {
  impl_->Touch();
  auto visit = [&](int row) {
    RowData* data = impl_->Find(row);
    if (!data || data->reach < fromRow) return;
    int reach = 0;
    for (Slot& s : data->cells) {
      if (s.kind != Kind::Formula) continue;
      FormulaEntry& e = impl_->formulas.items[s.index];
      if (e.reach >= fromRow) {
        if (std::optional<std::string> text = rewrite(e.formula.text)) {
          e.formula.text = std::move(*text);
          impl_->Changed(*data);
          e.reach = reachAfter && e.reach != kWideReach ? std::max(1, reachAfter(e.reach))
                                                        : FormulaReach(e.formula.text, limits_);
        }
      }
      reach = std::max(reach, e.reach);
    }
    data->reach = reach;
    if (reach > row) impl_->lookDown.Add(row);
  };
  const std::vector<int>& all = impl_->formulaRows.rows;
  // Copies: visiting may add to lookDown.
  std::vector<int> above;
  for (int row : impl_->lookDown.rows) {
    if (row >= fromRow) break;
    above.push_back(row);
  }
  std::vector<int> below(std::lower_bound(all.begin(), all.end(), fromRow), all.end());
  for (int row : above) visit(row);
  for (int row : below) visit(row);
}

}  // namespace kq::workbook
