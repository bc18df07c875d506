/*
 * Rewrites the references inside formulas when rows are inserted or deleted, a formula is copied
 * elsewhere or a sheet is renamed. The formula-level edits hand EditFormula a callback; it splits
 * the text into tokens, lets the callback alter references in place and formats the tokens again
 * only if one really changed. The row edits read and write a reference through RowSpan and
 * SetRowSpan, so they need not care which corner was written first. RowReachInScope only reads.
 * Nothing here keeps state between calls.
 */
#include "platform/workbook/reference_edit.h"

#include <algorithm>
#include <functional>

#include "platform/basic/ascii_case.h"

namespace kq::workbook {
namespace {

// Rows of a reference as an ordered pair; false for whole columns, which rows never touch.
bool RowSpan(const Reference& ref, int& first, int& last) {
  if (ref.deleted || ref.first.row == 0) return false;
  first = ref.first.row;
  last = ref.last ? ref.last->row : first;
  if (first > last) std::swap(first, last);
  return true;
}

// `first` must not exceed `last`. The corners keep the order they were written in: A9:A3 set to
// rows 3..12 becomes A12:A3.
void SetRowSpan(Reference& ref, int first, int last) {
  if (!ref.last) {
    ref.first.row = first;
    return;
  }
  if (ref.first.row <= ref.last->row) {
    ref.first.row = first;
    ref.last->row = last;
  } else {
    ref.first.row = last;
    ref.last->row = first;
  }
}

void MarkDeleted(Reference& ref) { ref.deleted = true; }

std::optional<std::string> EditFormula(std::string_view formula, const SheetLimits& limits,
                                       const std::function<bool(Reference&)>& edit) {
  std::optional<std::vector<FormulaToken>> tokens = TokenizeFormula(formula, limits);
  if (!tokens) return std::nullopt;  // what the lexer cannot read stays as written
  bool changed = false;
  for (FormulaToken& t : *tokens) {
    if (t.kind != FormulaTokenKind::Reference) continue;
    Reference before = t.ref;
    // An edit may return true and still leave the reference as it was, say one above the inserted
    // rows; the comparison keeps that from counting as a change.
    if (edit(t.ref) && !(t.ref == before)) changed = true;
  }
  if (!changed) return std::nullopt;
  std::string prefix = !formula.empty() && formula[0] == '=' ? "=" : "";
  return prefix + FormatFormula(*tokens);
}

}  // namespace

bool ReferenceScope::Matches(const Reference& ref) const {
  if (!ref.sheet) return unqualifiedMatches;
  return EqualsIgnoringAsciiCase(*ref.sheet, sheet);
}

void InsertRowsInReference(Reference& ref, int row, int count, const SheetLimits& limits) {
  int first, last;
  if (!RowSpan(ref, first, last)) return;
  // Rows inserted at the first row push the whole area down; only a later row inside it makes it
  // grow. Three rows at 7 turn A5:A10 into A5:A13, at 5 into A8:A13.
  if (first >= row) {
    first += count;
    last += count;
    if (first > limits.rows) return MarkDeleted(ref);
    last = std::min(last, limits.rows);
  } else if (last >= row) {
    last = std::min(last + count, limits.rows);
  } else {
    return;
  }
  SetRowSpan(ref, first, last);
}

void DeleteRowsInReference(Reference& ref, int row, int count) {
  int first, last;
  if (!RowSpan(ref, first, last)) return;
  int end = row + count - 1;
  if (last < row) return;
  if (first > end) {
    SetRowSpan(ref, first - count, last - count);
    return;
  }
  if (first >= row && last <= end) return MarkDeleted(ref);
  // Deleting rows 8..12 leaves 5..7 of 5..10, and turns 10..20 into 8..15: the surviving rows
  // 13..20 close up to row 8.
  int newFirst = first < row ? first : row;
  int newLast = last > end ? last - count : row - 1;
  SetRowSpan(ref, newFirst, newLast);
}

void OffsetReference(Reference& ref, int rows, int columns, const SheetLimits& limits) {
  if (ref.deleted) return;
  auto move = [&](RefPoint& p) {
    // A row or column of 0 is a part the reference does not have, as in whole columns, and stays
    // 0.
    if (p.row && !p.absRow) {
      p.row += rows;
      if (p.row < 1 || p.row > limits.rows) return false;
    }
    if (p.column && !p.absColumn) {
      p.column += columns;
      if (p.column < 1 || p.column > limits.columns) return false;
    }
    return true;
  };
  // The corners move on their own and are not put in order again: A$5:A6 copied three rows up
  // becomes A$5:A3, which RowSpan still reads as 3..5.
  bool ok = move(ref.first);
  if (ref.last) ok = move(*ref.last) && ok;
  if (!ok) {
    MarkDeleted(ref);
  }
}

int RowReachInScope(std::string_view formula, const ReferenceScope& scope,
                    const SheetLimits& limits) {
  struct Reach : FormulaTokenSink {
    const ReferenceScope* scope = nullptr;
    int reach = 0;
    void Token(FormulaTokenKind kind, std::string_view, const Reference& ref) override {
      int first, last;
      if (kind == FormulaTokenKind::Reference && scope->Matches(ref) && RowSpan(ref, first, last))
        reach = std::max(reach, last);
    }
  } sink;
  sink.scope = &scope;
  // If reading fails, whatever reach was collected is dropped, as EditFormula leaves such a
  // formula alone.
  return ReadFormulaTokens(formula, limits, sink) ? sink.reach : 0;
}

std::optional<std::string> InsertRowsInFormula(std::string_view formula,
                                               const ReferenceScope& scope, int row, int count,
                                               const SheetLimits& limits) {
  return EditFormula(formula, limits, [&](Reference& ref) {
    if (!scope.Matches(ref)) return false;
    InsertRowsInReference(ref, row, count, limits);
    return true;
  });
}

std::optional<std::string> DeleteRowsInFormula(std::string_view formula,
                                               const ReferenceScope& scope, int row, int count,
                                               const SheetLimits& limits) {
  return EditFormula(formula, limits, [&](Reference& ref) {
    if (!scope.Matches(ref)) return false;
    DeleteRowsInReference(ref, row, count);
    return true;
  });
}

std::optional<std::string> OffsetFormula(std::string_view formula, int rows, int columns,
                                         const SheetLimits& limits) {
  if (rows == 0 && columns == 0) return std::nullopt;
  return EditFormula(formula, limits, [&](Reference& ref) {
    OffsetReference(ref, rows, columns, limits);
    return true;
  });
}

std::optional<std::string> RenameSheetInFormula(std::string_view formula, const std::string& from,
                                                const std::string& to,
                                                const SheetLimits& limits) {
  return EditFormula(formula, limits, [&](Reference& ref) {
    if (!ref.sheet || !EqualsIgnoringAsciiCase(*ref.sheet, from)) return false;
    ref.sheet = to;
    return true;
  });
}

}  // namespace kq::workbook
