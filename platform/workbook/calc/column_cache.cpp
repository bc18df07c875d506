/*
 * Copies the columns marked by Want into arrays indexed by row, so that long references can be
 * read down a column. All calls to Want must come before Fill, which makes the copies; Column then
 * answers from them. Text and formula entries point into the workbook, so it must stay unchanged
 * while the cache is in use.
 */
#include "platform/workbook/calc/column_cache.h"

#include <algorithm>

#include "platform/workbook/workbook.h"

namespace kq::workbook::calc {
namespace {

// About 64 MB of copies at most.
constexpr size_t kMaxEntries = size_t(4) << 20;

}  // namespace

void ColumnCache::Want(int sheet, int first, int last) {
  if (sheet < 0) return;
  if (wanted_.size() <= size_t(sheet)) wanted_.resize(size_t(sheet) + 1);
  auto& w = wanted_[size_t(sheet)];
  if (last > int(w.size())) w.resize(size_t(last), false);
  for (int c = std::max(first, 1); c <= last; ++c) w[size_t(c - 1)] = true;
}

void ColumnCache::Fill(const Workbook& book) {
  columns_.resize(wanted_.size());
  filled_.resize(wanted_.size());
  size_t entries = 0;
  for (size_t s = 0; s < wanted_.size() && s < book.SheetCount(); ++s) {
    const auto& w = wanted_[s];
    if (w.empty()) continue;
    const Worksheet& sheet = book.Sheet(s);
    auto used = sheet.UsedRange();
    if (!used) continue;
    int rows = used->lastRow;
    int first = 0, last = 0;
    const int lastWanted = std::min(used->lastColumn, int(w.size()));
    filled_[s].assign(size_t(std::max(lastWanted, 0)), false);
    columns_[s].resize(filled_[s].size());
    for (int c = used->firstColumn; c <= lastWanted; ++c) {
      // The bound is shared by all sheets and a column is copied whole or not at all. With
      // 1,000,000 used rows four columns fit into the 4,194,304 entries and a fifth is skipped,
      // while a column of a shorter sheet may still fit later.
      if (!w[size_t(c - 1)] || entries + size_t(rows) > kMaxEntries) continue;
      entries += size_t(rows);
      filled_[s][size_t(c - 1)] = true;
      columns_[s][size_t(c - 1)].assign(size_t(rows), Entry{{0}, CellView::Kind::Blank, false, CellError::Null});
      // Columns count from 1, so 0 means that none has been chosen yet.
      if (!first) first = c;
      last = c;
    }
    if (!first) continue;
    auto number = [&](int row, int column, double v) {
      // The pass runs from the first to the last chosen column and so also meets columns in
      // between that have no copy to write to.
      if (!filled_[s][size_t(column - 1)]) return;
      Entry& e = columns_[s][size_t(column - 1)][size_t(row - 1)];
      e.kind = CellView::Kind::Number;
      e.number = v;
    };
    auto other = [&](int row, int column, const CellView& v) {
      if (!filled_[s][size_t(column - 1)]) return;
      Entry& e = columns_[s][size_t(column - 1)][size_t(row - 1)];
      e.kind = v.kind;
      switch (v.kind) {
        case CellView::Kind::Text: e.text = v.text; break;
        case CellView::Kind::Formula: e.formula = v.formula; break;
        case CellView::Kind::Boolean: e.boolean = v.boolean; break;
        case CellView::Kind::Error: e.error = v.error; break;
        case CellView::Kind::Number:
        case CellView::Kind::Blank: break;
      }
    };
    sheet.ForEachValueIn(CellRange{1, first, rows, last}, number, other);
  }
}

const std::vector<ColumnCache::Entry>* ColumnCache::Column(int sheet, int column) const {
  if (sheet < 0 || size_t(sheet) >= filled_.size()) return nullptr;
  const auto& filled = filled_[size_t(sheet)];
  if (column < 1 || size_t(column) > filled.size() || !filled[size_t(column - 1)]) return nullptr;
  return &columns_[size_t(sheet)][size_t(column - 1)];
}

}  // namespace kq::workbook::calc
