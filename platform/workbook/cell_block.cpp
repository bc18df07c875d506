/*
 * Lifts a rectangle of cells out of a sheet, tells whether a sheet holds the same content at some
 * place, and writes the rectangle into a sheet, perhaps of another workbook. Positions are kept as
 * offsets from the rectangle's top-left corner, so comparing subtracts a corner and pasting adds
 * one. The comparison tries the row stamps taken at copy time first and walks the cells only when
 * those do not settle it. Pasting checks the limits, clears the destination, then writes cells,
 * merged areas, features and row properties in that order.
 */
#include "platform/workbook/cell_block.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/reference_edit.h"

namespace kq::workbook {

CellBlock CopyBlock(const Worksheet& sheet, const CellRange& range) {
  CellBlock block;
  block.source = range;
  block.sourceLimits = sheet.limits();
  size_t count = 0;
  // Counted beforehand so that the entries, which own their texts, are allocated once.
  for (int r = range.firstRow; r <= range.lastRow; ++r)
    count += sheet.CellCountInRow(r, range.firstColumn, range.lastColumn);
  block.cells.reserve(count);
  sheet.ForEachViewIn(range, [&](int r, int c, const CellView& v) {
    // ValueOf and the runs are copied out because a view's pointers last only until the sheet
    // changes, while the block outlives that.
    block.cells.push_back({r - range.firstRow, c - range.firstColumn,
                           Cell{ValueOf(v), v.style, v.runs ? *v.runs : TextRuns{}}});
  });
  block.merged = MergedInside(sheet, range);
  block.features = CopyFeatures(sheet, range);
  block.sourceSheet = sheet.id();
  block.rowStamps.reserve(static_cast<size_t>(range.rows()));
  for (int r = range.firstRow; r <= range.lastRow; ++r) block.rowStamps.push_back(sheet.RowStamp(r));
  if (block.wholeRows()) {
    block.rowInfo.resize(range.rows());
    for (int r = range.firstRow; r <= range.lastRow; ++r)
      if (const RowInfo* info = sheet.FindRow(r)) block.rowInfo[r - range.firstRow] = *info;
  }
  return block;
}

namespace {

// Bit for bit: a copy of -0 is not a copy of 0.
bool SameNumber(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The variant's own == would take -0 for 0 and a NaN as unlike itself, so numbers are compared by
// their bits first. A number against any other alternative is a difference.
bool SameCached(const decltype(Formula::cached)& a, const decltype(Formula::cached)& b) {
  const double* x = std::get_if<double>(&a);
  const double* y = std::get_if<double>(&b);
  if (x || y) return x && y && SameNumber(*x, *y);
  return a == b;
}

// The view's kind decides which alternative `value` must hold; get_if gives null for another, so
// the number 1, TRUE and the text "1" all differ.
bool SameValue(const CellValue& value, const CellView& view) {
  switch (view.kind) {
    case CellView::Kind::Blank:
      return std::holds_alternative<std::monostate>(value);
    case CellView::Kind::Number: {
      const double* n = std::get_if<double>(&value);
      return n && SameNumber(*n, view.number);
    }
    case CellView::Kind::Boolean: {
      const bool* b = std::get_if<bool>(&value);
      return b && *b == view.boolean;
    }
    case CellView::Kind::Error: {
      const CellError* e = std::get_if<CellError>(&value);
      return e && *e == view.error;
    }
    case CellView::Kind::Text: {
      const std::string* t = std::get_if<std::string>(&value);
      return t && *t == *view.text;
    }
    case CellView::Kind::Formula: {
      const Formula* f = std::get_if<Formula>(&value);
      return f && f->text == view.formula->text && SameCached(f->cached, view.formula->cached);
    }
  }
  return false;
}

// The rows of `range` are those `block` was copied from, changed by nothing but moves.
bool SameRowsAt(const CellBlock& block, const Worksheet& sheet, const CellRange& range) {
  // The columns must be the same ones, but the first row may differ: a block copied from rows 5 to
  // 7 and now at 9 to 11 has row 9's stamp compared with rowStamps[0].
  if (block.sourceSheet != sheet.id() || range.firstColumn != block.source.firstColumn ||
      range.lastColumn != block.source.lastColumn ||
      block.rowStamps.size() != static_cast<size_t>(range.rows()))
    return false;
  for (int r = range.firstRow; r <= range.lastRow; ++r)
    if (sheet.RowStamp(r) != block.rowStamps[static_cast<size_t>(r - range.firstRow)]) return false;
  return true;
}

}  // namespace

bool SameContentAt(const CellBlock& block, const Worksheet& sheet, const CellRange& range) {
  if (range.rows() != block.rows() || range.columns() != block.columns() ||
      !block.features.empty())
    return false;
  // Matching stamps spare the walk over the cells. Merged areas and features are still compared,
  // since they are looked up by area and not by row.
  if (SameRowsAt(block, sheet, range))
    return block.merged == MergedInside(sheet, range) && CopyFeatures(sheet, range).empty();
  size_t i = 0;
  bool same = true;
  sheet.ForEachViewIn(range, [&](int r, int c, const CellView& v) {
    // The walk has no early exit here, so after the first difference the remaining cells are just
    // passed over.
    if (!same) return;
    // The sheet has a cell beyond the block's last one.
    if (i == block.cells.size()) {
      same = false;
      return;
    }
    const CellBlock::Entry& e = block.cells[i++];
    same = e.row == r - range.firstRow && e.column == c - range.firstColumn &&
           e.cell.style == v.style && SameValue(e.cell.value, v);
  });
  // An `i` short of the end means that the block holds cells the sheet lacks.
  if (!same || i != block.cells.size() || block.merged != MergedInside(sheet, range) ||
      !CopyFeatures(sheet, range).empty())
    return false;
  if (block.wholeRows()) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      const RowInfo* info = sheet.FindRow(r);
      const std::optional<RowInfo>& kept = block.rowInfo[size_t(r - range.firstRow)];
      // Equal means both rows without properties, or both with the same ones.
      if (info ? !(kept && *kept == *info) : kept.has_value()) return false;
    }
  }
  return true;
}

// An area that sticks out of `range` is left out. For a range from row 5, column 2, a merge of
// rows 6 to 7 and columns 2 to 3 becomes {1, 0, 2, 1}.
std::vector<CellRange> MergedInside(const Worksheet& sheet, const CellRange& range) {
  std::vector<CellRange> merged;
  for (const CellRange& m : sheet.mergedAreas)
    if (Inside(m, range))
      merged.push_back({m.firstRow - range.firstRow, m.firstColumn - range.firstColumn,
                        m.lastRow - range.firstRow, m.lastColumn - range.firstColumn});
  return merged;
}

void PasteBlock(const CellBlock& block, const StyleTable& sourceStyles, Workbook& book,
                Worksheet& target, int row, int column, bool withRowInfo) {
  CellRange dest{row, column, row + block.rows() - 1, column + block.columns() - 1};
  const SheetLimits& limits = target.limits();
  // Checked before the first change, so a refused paste leaves the target as it was.
  if (!limits.Holds(dest))
    throw RuntimeError(ErrorNumber::kApplication,
                       "Cannot paste " + std::to_string(block.rows()) + " x " +
                           std::to_string(block.columns()) + " cells at " +
                           ColumnName(std::clamp(column, 1, limits.columns)) + std::to_string(row) +
                           ": the area would reach past the sheet's last row or column.");
  // The same table by address means that the block's style ids already hold in `book`.
  const bool sameStyles = &sourceStyles == &book.styles;
  std::unordered_map<StyleId, StyleId> styleMap;
  // Interns each source style once per paste, however many cells use it; id 0 is passed through
  // unchanged.
  auto mapStyle = [&](StyleId id) {
    if (sameStyles || id == 0) return id;
    auto [it, fresh] = styleMap.try_emplace(id, 0);
    if (fresh) it->second = book.styles.Intern(sourceStyles.Get(id));
    return it->second;
  };

  std::vector<int> columns;
  for (int r = dest.firstRow; r <= dest.lastRow; ++r) {
    // Mostly rows just inserted, with nothing to clear.
    if (target.CellCountInRow(r, dest.firstColumn, dest.lastColumn) == 0) continue;
    // Columns are gathered first because clearing a cell changes the sheet under the walk.
    columns.clear();
    target.ForEachViewIn({r, dest.firstColumn, r, dest.lastColumn},
                         [&](int, int c, const CellView&) { columns.push_back(c); });
    for (int c : columns) target.ClearCell(r, c);
  }
  // Any overlap removes the whole merged area, even one reaching outside the destination.
  std::erase_if(target.mergedAreas, [&](const CellRange& m) { return Overlaps(m, dest); });

  // Copied from row 2 and pasted at row 5, dr is 3, so =A2 becomes =A5.
  const int dr = row - block.source.firstRow, dc = column - block.source.firstColumn;
  // The block's cells are read in place; only a formula that moves is written anew, into
  // `moved`, reserved for the whole row before its first formula so that it never moves.
  std::vector<Worksheet::CellCopy> line;
  std::vector<CellValue> moved;
  // Each turn takes one row's run of cells; the inner loop advances `i`. This relies on the
  // entries being sorted by row.
  for (size_t i = 0; i < block.cells.size();) {
    const int blockRow = block.cells[i].row;
    size_t end = i;
    while (end < block.cells.size() && block.cells[end].row == blockRow) ++end;
    line.clear();
    line.reserve(end - i);
    moved.clear();
    for (; i < end; ++i) {
      const CellBlock::Entry& e = block.cells[i];
      const CellValue* value = &e.cell.value;
      if (const Formula* f = std::get_if<Formula>(value)) {
        // A formula the lexer cannot read is pasted as written.
        if (auto text = OffsetFormula(f->text, dr, dc, limits)) {
          if (moved.empty()) moved.reserve(end - i);
          // The rewritten formula starts without a cached result, as the old one belonged to the
          // source cell.
          value = &moved.emplace_back(Formula{std::move(*text), {}});
        }
      }
      line.push_back({column + e.column, mapStyle(e.cell.style), value,
                      e.cell.runs.empty() ? nullptr : &e.cell.runs});
    }
    // `line` points into `block` and `moved`, so it is handed over before `moved` is cleared for
    // the next row.
    target.SetCellsInRow(row + blockRow, std::span<const Worksheet::CellCopy>(line));
  }
  for (const CellRange& m : block.merged)
    target.mergedAreas.push_back(
        {row + m.firstRow, column + m.firstColumn, row + m.lastRow, column + m.lastColumn});
  PasteFeatures(block.features, block.source, target, row, column);
  if (withRowInfo && block.wholeRows()) {
    for (int r = 0; r < block.rows(); ++r) {
      if (const auto& info = block.rowInfo[r]) {
        RowInfo copy = *info;
        // A row's style is a source id too and goes through the same map as the cells' styles.
        if (copy.style) copy.style = mapStyle(*copy.style);
        target.MutableRow(row + r) = copy;
      }
    }
  }
}

}  // namespace kq::workbook
