/*
 * Keeps links, rules, comments and pictures in step with their cells when rows are inserted or
 * deleted and when a block is copied and pasted; the filter follows row edits only. A rule here is
 * a data validation or a conditional format: areas plus formulas written for the first area's
 * top-left cell, its anchor, so a change of anchor shifts the formulas through Reanchor. Row edits
 * run through EditAreas and EditRuled, then treat comments and pictures on their own.
 * PasteFeatures takes what CopyFeatures cut out, clears the destination, then adds the moved parts
 * and merges equal rules.
 */
#include "platform/workbook/sheet_features.h"

#include <algorithm>

#include "platform/workbook/reference_edit.h"

namespace kq::workbook {
namespace {

// Valid only for rectangles that overlap, which callers test first; for others a first row or
// column exceeds its last.
CellRange Intersection(const CellRange& a, const CellRange& b) {
  return {std::max(a.firstRow, b.firstRow), std::max(a.firstColumn, b.firstColumn),
          std::min(a.lastRow, b.lastRow), std::min(a.lastColumn, b.lastColumn)};
}

CellRange Moved(CellRange a, int rows, int columns) {
  return {a.firstRow + rows, a.firstColumn + columns, a.lastRow + rows, a.lastColumn + columns};
}

// `a` without `hole`: up to four rectangles, the bands above and below, then the parts
// left and right of it.
std::vector<CellRange> Subtract(const CellRange& a, const CellRange& hole) {
  if (!Overlaps(a, hole)) return {a};
  std::vector<CellRange> parts;
  // Clipping keeps a hole that sticks out from yielding parts outside `a`. For rows 1..10, columns
  // 1..5 and a hole at rows 4..6, columns 2..3, the parts are rows 1..3 and 7..10 in full width,
  // then rows 4..6 in column 1 and in columns 4..5.
  const CellRange mid = Intersection(a, hole);
  if (a.firstRow < mid.firstRow) parts.push_back({a.firstRow, a.firstColumn, mid.firstRow - 1, a.lastColumn});
  if (mid.lastRow < a.lastRow) parts.push_back({mid.lastRow + 1, a.firstColumn, a.lastRow, a.lastColumn});
  if (a.firstColumn < mid.firstColumn)
    parts.push_back({mid.firstRow, a.firstColumn, mid.lastRow, mid.firstColumn - 1});
  if (mid.lastColumn < a.lastColumn)
    parts.push_back({mid.firstRow, mid.lastColumn + 1, mid.lastRow, a.lastColumn});
  return parts;
}

std::string Offset(const std::string& formula, int rows, int columns, const SheetLimits& limits) {
  if (formula.empty()) return formula;
  return OffsetFormula(formula, rows, columns, limits).value_or(formula);
}

// Rule formulas are written for the first area's top-left cell: when that cell changes,
// they are rewritten for the new one.
template <class F>
void ForEachFormula(DataValidation& v, F f) {
  f(v.formula1);
  f(v.formula2);
}
template <class F>
void ForEachFormula(ConditionalFormat& cf, F f) {
  for (ConditionalRule& r : cf.rules) {
    f(r.formula1);
    f(r.formula2);
  }
}

// Shifts the formulas only; the caller sets the areas. The distance is the new anchor minus the
// old: a rule for A1 with =B1>0, shifted two rows, reads =B3>0.
template <class T>
void Reanchor(T& ruled, int rows, int columns, const SheetLimits& limits) {
  if (rows == 0 && columns == 0) return;
  ForEachFormula(ruled, [&](std::string& f) { f = Offset(f, rows, columns, limits); });
}

// Areas after a row edit, with the formulas rewritten: `oldRowOf` tells the row an edited
// row number stood at before the edit.
template <class T, class AreaEdit, class OldRow, class FormulaEdit>
bool EditRuled(T& ruled, AreaEdit areaEdit, OldRow oldRowOf, FormulaEdit formulaEdit,
               const SheetLimits& limits) {
  if (ruled.areas.empty()) return false;
  const CellRange anchor = ruled.areas.front();
  std::vector<CellRange> areas;
  for (const CellRange& a : ruled.areas)
    if (auto edited = areaEdit(a)) areas.push_back(*edited);
  if (areas.empty()) return false;
  // The new anchor, where it stood before the edit: the formulas are first written for it,
  // then edited as the rows moved.
  Reanchor(ruled, oldRowOf(areas.front().firstRow) - anchor.firstRow,
           areas.front().firstColumn - anchor.firstColumn, limits);
  // With rows 1..2 deleted, a rule on A1:A10 with =B1>0 is first shifted to =B3>0, for the row
  // that survives as the new row 1, and the deletion then brings it back to =B1>0. Without the
  // shift, its B1 would become #REF!.
  ForEachFormula(ruled, [&](std::string& f) {
    if (!f.empty())
      if (auto text = formulaEdit(f)) f = std::move(*text);
  });
  ruled.areas = std::move(areas);
  return true;
}

// Joins areas of equal columns that touch or overlap one above the other, and drops areas
// inside another, so that a rule pasted block after block stays a short list.
void Coalesce(std::vector<CellRange>& areas) {
  // Each join erases one area and starts the search afresh, since the erase shifts the indexes and
  // a grown area may now reach others. The list shrinks with each join, so the loop ends.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < areas.size() && !joined; ++i)
      for (size_t j = 0; j < areas.size() && !joined; ++j) {
        if (i == j) continue;
        CellRange& a = areas[i];
        const CellRange& b = areas[j];
        if (Inside(b, a)) {
          areas.erase(areas.begin() + std::ptrdiff_t(j));
          joined = true;
        } else if (a.firstColumn == b.firstColumn && a.lastColumn == b.lastColumn &&
                   b.firstRow <= a.lastRow + 1 && a.firstRow <= b.lastRow + 1) {
          // The + 1 lets areas join that only touch: rows 1..5 and 6..10 become 1..10.
          a.firstRow = std::min(a.firstRow, b.firstRow);
          a.lastRow = std::max(a.lastRow, b.lastRow);
          areas.erase(areas.begin() + std::ptrdiff_t(j));
          joined = true;
        }
      }
  }
}

// Keeps the first area first (its top-left cell is the formulas' anchor) unless it went.
template <class T>
void CoalesceKeepingAnchor(T& ruled, const SheetLimits& limits) {
  // Joining may take the anchor's area from the front or grow it upwards. Coalesce loses no cell,
  // so some area still holds the old anchor; it is put first and the formulas shifted to its
  // top-left cell. If rows 6..10 came first and 1..5 joins them, the shift is -5 rows and =B6>0
  // becomes =B1>0.
  if (ruled.areas.empty()) return;
  const CellRange anchor = ruled.areas.front();
  Coalesce(ruled.areas);
  auto at = std::find_if(ruled.areas.begin(), ruled.areas.end(), [&](const CellRange& a) {
    return a.Contains(anchor.firstRow, anchor.firstColumn);
  });
  if (at != ruled.areas.begin() && at != ruled.areas.end()) std::iter_swap(at, ruled.areas.begin());
  const CellRange& now = ruled.areas.front();
  Reanchor(ruled, now.firstRow - anchor.firstRow, now.firstColumn - anchor.firstColumn, limits);
}

// `ruled` cut to `range` (nullopt when nothing is left), formulas for its new anchor.
template <class T>
std::optional<T> CutTo(const T& ruled, const CellRange& range, const SheetLimits& limits) {
  if (ruled.areas.empty()) return std::nullopt;
  T cut = ruled;
  cut.areas.clear();
  for (const CellRange& a : ruled.areas)
    if (Overlaps(a, range)) cut.areas.push_back(Intersection(a, range));
  if (cut.areas.empty()) return std::nullopt;
  // The first area left may come from a later area of the rule, so the distance is taken from the
  // full rule's anchor. A rule on A1:A10 with =B1>0 cut to A4:A6 gets =B4>0.
  const CellRange& from = ruled.areas.front();
  Reanchor(cut, cut.areas.front().firstRow - from.firstRow, cut.areas.front().firstColumn - from.firstColumn,
           limits);
  return cut;
}

// Removes `hole` from every rule's areas; rules left without areas go.
template <class T>
void Clear(std::vector<T>& list, const CellRange& hole, const SheetLimits& limits) {
  for (T& ruled : list) {
    bool touched = false;
    for (const CellRange& a : ruled.areas) touched = touched || Overlaps(a, hole);
    if (!touched) continue;
    const CellRange anchor = ruled.areas.front();
    std::vector<CellRange> areas;
    for (const CellRange& a : ruled.areas)
      for (const CellRange& part : Subtract(a, hole)) areas.push_back(part);
    ruled.areas = std::move(areas);
    if (!ruled.areas.empty())
      Reanchor(ruled, ruled.areas.front().firstRow - anchor.firstRow,
               ruled.areas.front().firstColumn - anchor.firstColumn, limits);
  }
  std::erase_if(list, [](const T& ruled) { return ruled.areas.empty(); });
}

// Everything but the areas and the formulas, which `Same` compares after moving.
bool SameSettings(const DataValidation& a, const DataValidation& b) {
  DataValidation x = a, y = b;
  x.areas.clear();
  y.areas.clear();
  x.formula1 = x.formula2 = y.formula1 = y.formula2 = "";
  return x == y;
}
bool SameSettings(const ConditionalFormat& a, const ConditionalFormat& b) {
  if (a.rules.size() != b.rules.size()) return false;
  for (size_t i = 0; i < a.rules.size(); ++i) {
    ConditionalRule x = a.rules[i], y = b.rules[i];
    x.formula1 = x.formula2 = y.formula1 = y.formula2 = "";
    if (!(x == y)) return false;
  }
  return true;
}

// Whether `other`, written for its own anchor, means what `ruled` means for its anchor.
template <class T>
bool SameRule(const T& ruled, const T& other, const SheetLimits& limits) {
  if (!SameSettings(ruled, other)) return false;
  // Both rules need at least one area. A rule on A6:A10 with =B6>0 shifted by 1 - 6 = -5 rows
  // reads =B1>0, so it equals one on A1:A5 with =B1>0.
  T moved = other;
  Reanchor(moved, ruled.areas.front().firstRow - other.areas.front().firstRow,
           ruled.areas.front().firstColumn - other.areas.front().firstColumn, limits);
  T a = ruled;
  a.areas.clear();
  moved.areas.clear();
  return a == moved;
}

template <class T>
void AddRuled(std::vector<T>& list, T ruled, const SheetLimits& limits) {
  for (T& existing : list) {
    if (!SameRule(existing, ruled, limits)) continue;
    // Only the areas are taken over; the formulas of `existing` already say the same for its own
    // anchor.
    existing.areas.insert(existing.areas.end(), ruled.areas.begin(), ruled.areas.end());
    CoalesceKeepingAnchor(existing, limits);
    return;
  }
  list.push_back(std::move(ruled));
}

DrawingAnchor MovedAnchor(DrawingAnchor a, int rows, int columns) {
  a.firstRow += rows;
  a.lastRow += rows;
  a.firstColumn += columns;
  a.lastColumn += columns;
  return a;
}

bool OnSheet(const DrawingAnchor& a, const SheetLimits& limits) {
  return limits.Holds(CellRange{a.firstRow, a.firstColumn, a.lastRow, a.lastColumn});
}

// A row edit on what holds areas: rules (with their formulas), links and the filter.
// `area` edits one rectangle, `oldRowOf` tells where an edited row stood before, `formula`
// edits a formula's references to the sheet.
template <class Area, class OldRow, class Formula>
void EditAreas(Worksheet& sheet, Area area, OldRow oldRowOf, Formula formula) {
  const ReferenceScope scope{sheet.name(), true};
  auto edit = [&](const std::string& f) { return formula(f, scope); };
  const SheetLimits& limits = sheet.limits();
  std::erase_if(sheet.validations,
                [&](DataValidation& v) { return !EditRuled(v, area, oldRowOf, edit, limits); });
  std::erase_if(sheet.conditionalFormats,
                [&](ConditionalFormat& cf) { return !EditRuled(cf, area, oldRowOf, edit, limits); });
  std::erase_if(sheet.hyperlinks, [&](Hyperlink& h) {
    auto a = area(h.area);
    if (a) h.area = *a;
    return !a;
  });
  if (sheet.autoFilter) {
    auto a = area(sheet.autoFilter->area);
    if (a) sheet.autoFilter->area = *a;
    else sheet.autoFilter.reset();
  }
}

}  // namespace

std::optional<CellRange> InsertRowsInArea(CellRange a, int row, int count, int lastRow) {
  if (a.firstRow >= row) {
    a.firstRow += count;
    a.lastRow += count;
  } else if (a.lastRow >= row) {
    a.lastRow += count;
  }
  // Only an area whose top passes the last row is gone; otherwise its bottom is cut. With
  // `lastRow` 100, five rows inserted at 80 turn 90..98 into 95..100.
  if (a.firstRow > lastRow) return std::nullopt;
  a.lastRow = std::min(a.lastRow, lastRow);
  return a;
}

std::optional<CellRange> DeleteRowsInArea(CellRange a, int row, int count) {
  const int end = row + count - 1;
  if (a.lastRow < row) return a;
  if (a.firstRow > end) return Moved(a, -count, 0);
  const int first = a.firstRow < row ? a.firstRow : row;
  // With 8..12 deleted, 5..10 keeps 5..7. With 4..12 deleted, it gets first 4 and last 3, and the
  // inverted pair means nothing is left.
  const int last = a.lastRow > end ? a.lastRow - count : row - 1;
  if (last < first) return std::nullopt;
  a.firstRow = first;
  a.lastRow = last;
  return a;
}

void InsertRowsInFeatures(Worksheet& sheet, int row, int count) {
  // The second function undoes the shift for EditRuled. No edited area starts in the new rows
  // themselves, since one that started at `row` now starts at row + count.
  EditAreas(
      sheet, [&](const CellRange& a) { return InsertRowsInArea(a, row, count, sheet.limits().rows); },
      [&](int r) { return r >= row + count ? r - count : r; },
      [&](const std::string& f, const ReferenceScope& scope) {
        return InsertRowsInFormula(f, scope, row, count, sheet.limits());
      });
  std::erase_if(sheet.comments, [&](Comment& c) {
    if (c.row >= row) c.row += count;
    // The box is tested by its own top row, which may differ from that of its cell; a box that
    // starts above `row` keeps its place and size.
    if (c.box && c.box->firstRow >= row) *c.box = MovedAnchor(*c.box, count, 0);
    return c.row > sheet.limits().rows;
  });
  std::erase_if(sheet.pictures, [&](Picture& p) {
    DrawingAnchor& a = p.anchor;
    if (a.behaviour == AnchorBehaviour::Absolute) return false;
    if (a.firstRow >= row) {
      a = MovedAnchor(a, count, 0);
    } else if (a.lastRow >= row && a.behaviour == AnchorBehaviour::MoveAndSize) {
      a.lastRow += count;  // rows inserted inside it stretch it
    }
    // A picture is not cut at the sheet's end as areas are: it goes as soon as its bottom row
    // passes the limit.
    return a.lastRow > sheet.limits().rows;
  });
}

void DeleteRowsInFeatures(Worksheet& sheet, int row, int count) {
  const int end = row + count - 1;
  // The row now at `row` stood `count` lower before, so an area whose top was deleted is anchored
  // to the first row that survives below.
  EditAreas(
      sheet, [&](const CellRange& a) { return DeleteRowsInArea(a, row, count); },
      [&](int r) { return r >= row ? r + count : r; },
      [&](const std::string& f, const ReferenceScope& scope) {
        return DeleteRowsInFormula(f, scope, row, count, sheet.limits());
      });
  std::erase_if(sheet.comments, [&](Comment& c) {
    if (c.row >= row && c.row <= end) return true;
    if (c.row > end) c.row -= count;
    // A box that touches the deleted rows is dropped while its comment stays; one wholly above
    // them is left as it is.
    if (c.box) {
      if (c.box->firstRow > end) *c.box = MovedAnchor(*c.box, -count, 0);
      else if (c.box->lastRow >= row) c.box.reset();  // placed beside the cell again
    }
    return false;
  });
  std::erase_if(sheet.pictures, [&](Picture& p) {
    DrawingAnchor& a = p.anchor;
    if (a.behaviour == AnchorBehaviour::Absolute || a.lastRow < row) return false;
    if (a.firstRow > end) {
      a = MovedAnchor(a, -count, 0);
      return false;
    }
    if (a.firstRow >= row && a.lastRow <= end) return true;  // it lay wholly in them
    // A picture that moves but does not size keeps its number of rows: rows 5..10 with 4..6
    // deleted become 4..9.
    if (a.behaviour == AnchorBehaviour::Move) {
      const int height = a.lastRow - a.firstRow;
      if (a.firstRow >= row) a.firstRow = row, a.firstDy = 0;
      a.lastRow = a.firstRow + height;
      return a.lastRow > sheet.limits().rows;
    }
    // The span cannot be empty, because a picture wholly inside the deleted rows was removed
    // above. The columns are placeholders; only rows are read back.
    auto span = DeleteRowsInArea({a.firstRow, 1, a.lastRow, 1}, row, count);
    // These tests compare the old rows, so they must come before the new ones are stored.
    if (a.firstRow >= row) a.firstDy = 0;
    if (a.lastRow <= end) a.lastDy = 0;
    a.firstRow = span->firstRow;
    a.lastRow = span->lastRow;
    return false;
  });
}

BlockFeatures CopyFeatures(const Worksheet& sheet, const CellRange& range) {
  const SheetLimits& limits = sheet.limits();
  BlockFeatures f;
  for (const Hyperlink& h : sheet.hyperlinks)
    if (Overlaps(h.area, range)) {
      Hyperlink cut = h;
      cut.area = Intersection(h.area, range);
      f.hyperlinks.push_back(std::move(cut));
    }
  for (const DataValidation& v : sheet.validations)
    if (auto cut = CutTo(v, range, limits)) f.validations.push_back(std::move(*cut));
  for (const ConditionalFormat& cf : sheet.conditionalFormats)
    if (auto cut = CutTo(cf, range, limits)) f.conditionalFormats.push_back(std::move(*cut));
  for (const Comment& c : sheet.comments)
    if (range.Contains(c.row, c.column)) f.comments.push_back(c);
  for (const Picture& p : sheet.pictures)
    if (range.Contains(p.anchor.firstRow, p.anchor.firstColumn)) f.pictures.push_back(p);
  return f;
}

void PasteFeatures(const BlockFeatures& features, const CellRange& source, Worksheet& target,
                   int row, int column) {
  // Precondition: the block fits on the target at (row, column), since links, comments and rules
  // are moved without a test against the limits.
  const int dr = row - source.firstRow, dc = column - source.firstColumn;
  const CellRange dest = Moved(source, dr, dc);
  const SheetLimits& limits = target.limits();
  // Nothing to clear and nothing to add: most pastes of a template without these.
  if (features.empty() && target.hyperlinks.empty() && target.comments.empty() &&
      target.validations.empty() && target.conditionalFormats.empty())
    return;
  // A link that only reaches into the destination stays whole, whereas rules have the destination
  // cut out of their areas. Pictures already there stay.
  std::erase_if(target.hyperlinks, [&](const Hyperlink& h) { return Inside(h.area, dest); });
  std::erase_if(target.comments, [&](const Comment& c) { return dest.Contains(c.row, c.column); });
  // Clearing comes before adding, or the pasted rules would be cut too; it also drops rules
  // without areas, whose first area SameRule would need.
  Clear(target.validations, dest, limits);
  Clear(target.conditionalFormats, dest, limits);
  for (Hyperlink h : features.hyperlinks) {
    h.area = Moved(h.area, dr, dc);
    target.hyperlinks.push_back(std::move(h));
  }
  for (Comment c : features.comments) {
    c.row += dr;
    c.column += dc;
    if (c.box) {
      *c.box = MovedAnchor(*c.box, dr, dc);
      if (!OnSheet(*c.box, limits)) c.box.reset();
    }
    target.comments.push_back(std::move(c));
  }
  for (DataValidation v : features.validations) {
    for (CellRange& a : v.areas) a = Moved(a, dr, dc);
    Reanchor(v, dr, dc, limits);
    AddRuled(target.validations, std::move(v), limits);
  }
  for (ConditionalFormat cf : features.conditionalFormats) {
    for (CellRange& a : cf.areas) a = Moved(a, dr, dc);
    Reanchor(cf, dr, dc, limits);
    AddRuled(target.conditionalFormats, std::move(cf), limits);
  }
  for (Picture p : features.pictures) {
    p.anchor = MovedAnchor(p.anchor, dr, dc);
    // A picture that would leave the sheet is not pasted; the others go to the end of the list,
    // above those already there.
    if (OnSheet(p.anchor, limits)) target.pictures.push_back(std::move(p));
  }
}

}  // namespace kq::workbook
