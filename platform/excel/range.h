#pragma once
#include <memory>
#include <string>
#include <utility>

#include "platform/basic/api.h"
#include "platform/basic/variant.h"
#include "platform/excel/sheet_ref.h"
#include "platform/workbook/cell_range.h"

namespace kq::excel {

class Worksheet;

// A row's height as the sheet keeps it: RowHeight's points, and whether the row follows its
// text (no height set by hand). A row given it follows its own text likewise, so that a
// block's fitted rows stay fitted where the block is repeated.
struct StoredRowHeight {
  double points = 0;  // 0 for a hidden row
  bool fitted = true;
  bool operator==(const StoredRowHeight&) const = default;
};

// A rectangle of cells of one sheet: a cell, an area, whole rows or whole columns.
class KQ_API Range {
 public:
  Range() = default;
  Range(SheetRef sheet, workbook::CellRange area) : sheet_(std::move(sheet)), area_(area) {}

  // The value of the top-left cell for a single cell: Empty, a Double, a Date (for a
  // number shown with a date format), a String, a Boolean, or for a formula its last
  // known result (Empty when none is known; no formulas are calculated here). Error values
  // read as their text ("#REF!"). A larger range reads as an array of rows, each an array.
  Variant Value() const;
  // Writes every cell of the range: numbers stay numbers; a Date becomes its serial number
  // and the cell gets a date format unless it shows dates already; a text beginning with
  // "=" becomes a formula (1004 when it cannot be read: unknown characters, unbalanced
  // parentheses, a trailing operator); a text that reads as a number which reads back as the
  // same text ("7.5", not "0001" or "1e5") becomes that number unless the cell is formatted
  // as text ("@"); "" and Empty clear the value; other texts stay texts. The cells keep
  // their formats. What the workbook's file format could not save (a text over 32,767
  // characters; in .xls a formula past column IV or with an unknown function) raises 1004
  // with the reason, and nothing is written.
  void SetValue(const Variant& value);
  // The top-left cell's formula with "=", or its value as text when it holds no formula.
  std::string Formula() const;
  void SetFormula(const std::string& formula) { SetValue(Variant(formula)); }

  // Puts a copy of the cells on the clipboard.
  void Copy() const;
  // Whole rows only. With copied whole rows on the clipboard, inserts those rows here
  // (values, formulas moved to their new place, formats, merged areas, row heights);
  // otherwise inserts as many blank rows as the range has, formatted like the row above.
  // Formulas, names, merged areas and page breaks of the workbook follow the moved rows.
  void Insert(const Variant& shift = Variant());
  // Whole rows only: deletes them and pulls the rows below up; references to deleted
  // cells become #REF!.
  void Delete(const Variant& shift = Variant());

  // Row height in points (0 to 409); reads Null when the rows differ. Writing sets the rows'
  // own height; writing back what was read keeps the height exactly.
  Variant RowHeight() const;
  void SetRowHeight(double points);
  // The first row's height as kept; given to rows, a fitted height leaves them fitted with
  // that height until the reader fits them to their text, any other is SetRowHeight's.
  StoredRowHeight StoredHeight() const;
  void SetStoredHeight(const StoredRowHeight& height);
  // Column width in characters of the standard font (0 to 255); reads Null when the
  // columns differ. Writing back what was read keeps the width exactly, in the file's units.
  Variant ColumnWidth() const;
  void SetColumnWidth(double characters);

  // Excel's outline level of whole rows or columns: 1 for ungrouped, up to 8; reads Null
  // when the rows differ. Raises 1004 for a range of cells or a level outside 1..8.
  Variant OutlineLevel() const;
  void SetOutlineLevel(int level);

  // Merges the range into one area, keeping the top-left value (across: each row apart).
  void Merge(bool across = false);
  void UnMerge();
  bool MergeCells() const;

  int Row() const { return area_.firstRow; }
  int Column() const { return area_.firstColumn; }
  int RowsCount() const { return area_.rows(); }
  int ColumnsCount() const { return area_.columns(); }
  // "$A$1:$B$2", "$1:$3", "$A:$C".
  std::string Address() const;
  // A cell of the range, from 1 at its top-left.
  Range Cells(int row, int column) const;
  Range EntireRow() const;
  Range EntireColumn() const;
  excel::Worksheet Worksheet() const;
  void Select() const;

  const workbook::CellRange& Area() const { return area_; }
  // Whether the range spans its sheet from edge to edge.
  bool IsEntireRows() const;
  bool IsEntireColumns() const;

 private:
  // Pixels of the default font's digit, the unit of column widths.
  int DigitWidth() const;

  SheetRef sheet_;
  workbook::CellRange area_;
};

}  // namespace kq::excel
