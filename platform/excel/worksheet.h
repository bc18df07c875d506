#pragma once
#include <memory>
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/variant.h"
#include "platform/excel/h_page_breaks.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/range.h"
#include "platform/excel/sheet_ref.h"

namespace kq::excel {

class Workbook;

// One sheet of an open workbook.
class KQ_API Worksheet {
 public:
  Worksheet() = default;
  explicit Worksheet(SheetRef sheet);
  explicit operator bool() const { return static_cast<bool>(sheet_); }

  std::string Name() const;
  // Excel's rules: 1 to 31 characters, none of : \ / ? * [ ], no apostrophe first or last,
  // not "History", unique in the workbook ignoring letter case. Raises 1004 otherwise.
  // Formulas and names that refer to the sheet follow the new name.
  void SetName(const std::string& name);
  // Position from 1 in the workbook.
  int Index() const;
  excel::Workbook Parent() const;

  // Copies the sheet before or after `before`/`after` (exactly one of them, in the same
  // workbook); the copy is named "Name (2)" ("(3)", ... when taken) and becomes active.
  // The names scoped to the sheet (Print_Titles, Print_Area and the designer's) are copied
  // with it and point at the copy, as Excel copies them; names of the workbook and formulas
  // of other sheets keep pointing at the original.
  void Copy(const Worksheet& before);
  void CopyAfter(const Worksheet& after);
  // This sheet takes the names scoped to `source`, pointing here, in place of its own names
  // of those names: for a copy of `source` whose rows were deleted (its names then point at
  // #REF!) and which is filled again from `source`'s layout, row for row.
  void TakeNamesOf(const Worksheet& source);

  // Raise 1004 for a row or column outside the sheet's limits (its workbook's format's).
  excel::Range Cells(int row, int column) const;
  // "A1", "$A$1:B$2", "A:C", "1:3", "$R38", as Excel's A1 addresses; 1004 when not one.
  excel::Range Range(const std::string& address) const;
  excel::Range Range(const excel::Range& first, const excel::Range& last) const;
  // Every row of the sheet: Rows().RowsCount() is its last row, as its file format has it.
  excel::Range Rows() const;
  excel::Range Rows(int row) const;
  excel::Range Rows(const std::string& rows) const;  // "5", "1:200", "$2:$4"
  excel::Range Columns(int column) const;
  excel::Range Columns(const std::string& columns) const;  // "B", "A:C"
  excel::Range UsedRange() const;

  // Pastes the clipboard's cells with their top-left cell at `destination`'s, or at the
  // sheet's selection without one. Raises 1004 when the clipboard holds no cells.
  void Paste(const excel::Range& destination);
  void Paste();

  excel::PageSetup PageSetup() const;
  excel::HPageBreaks HPageBreaks() const;
  // Shows the preview through the preview handler (print_preview.h); returns at once
  // when there is none.
  void PrintPreview() const;
  void Activate() const;
  void Select() const { Activate(); }

  workbook::Worksheet& Model() const;
  bool operator==(const Worksheet& o) const { return sheet_ == o.sheet_; }

 private:
  void CopyTo(size_t index) const;
  excel::Range Area(const workbook::CellRange& area) const;

  SheetRef sheet_;
};

}  // namespace kq::excel
