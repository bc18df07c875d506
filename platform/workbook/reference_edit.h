#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/api.h"
#include "platform/workbook/formula_lexer.h"

namespace kq::workbook {

// Which references an edit applies to: those naming `sheet` (ignoring letter case), and,
// when `unqualifiedMatches`, those without a sheet name.
struct ReferenceScope {
  std::string sheet;
  bool unqualifiedMatches = false;
  bool Matches(const Reference& ref) const;
};

// Rows `row`..`row + count - 1` inserted: references at or below `row` move down; areas
// that span `row` grow. References pushed past the last row of `limits` become #REF!, area
// ends stop at that row.
KQ_API void InsertRowsInReference(Reference& ref, int row, int count, const SheetLimits& limits);
// Rows `row`..`row + count - 1` deleted: references to them become #REF!, areas shrink,
// references below move up.
KQ_API void DeleteRowsInReference(Reference& ref, int row, int count);
// A copy moved by (rows, columns): relative parts move, absolute parts stay; a part moved
// off the sheet (outside `limits`) makes the reference #REF!.
KQ_API void OffsetReference(Reference& ref, int rows, int columns, const SheetLimits& limits);

// The largest row of the references in `scope` that a row edit may change; 0 when there are
// none (whole columns, #REF! and formulas the lexer cannot read are never changed by one).
// Rows inserted or deleted below it leave the formula as it is.
KQ_API int RowReachInScope(std::string_view formula, const ReferenceScope& scope,
                           const SheetLimits& limits);

// The same edits applied to each matching reference of a formula (with or without "=",
// kept as given), read as a formula of a workbook with `limits`. nullopt when nothing
// changed.
KQ_API std::optional<std::string> InsertRowsInFormula(std::string_view formula,
                                                      const ReferenceScope& scope, int row,
                                                      int count, const SheetLimits& limits);
KQ_API std::optional<std::string> DeleteRowsInFormula(std::string_view formula,
                                                      const ReferenceScope& scope, int row,
                                                      int count, const SheetLimits& limits);
// Moves the relative references of every unqualified or qualified reference.
KQ_API std::optional<std::string> OffsetFormula(std::string_view formula, int rows, int columns,
                                                const SheetLimits& limits);
// Sheet-qualified references to `from` (ignoring case) are renamed to `to`.
KQ_API std::optional<std::string> RenameSheetInFormula(std::string_view formula,
                                                       const std::string& from,
                                                       const std::string& to,
                                                       const SheetLimits& limits);

}  // namespace kq::workbook
