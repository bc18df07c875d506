#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/function_ref.h"
#include "platform/workbook/cell_range.h"
#include "platform/workbook/cell_value.h"
#include "platform/workbook/cell_view.h"
#include "platform/workbook/sheet_limits.h"
#include "platform/workbook/sheet_properties.h"
#include "platform/workbook/style_table.h"
#include "platform/workbook/text_run.h"

namespace kq::workbook {

struct Cell {
  CellValue value;
  StyleId style = 0;
  TextRuns runs = {};  // the fonts within a text value; dropped with any other value
  bool operator==(const Cell&) const = default;
};

struct RowInfo {
  uint16_t heightTwips = 255;
  bool customHeight = false;  // set by hand rather than fitted to the row's text
  bool hidden = false;
  std::optional<StyleId> style;  // the row's own format, when it has one
  uint8_t outlineLevel = 0;      // 0 (not grouped) to kMaxOutlineLevel
  bool collapsed = false;        // the row's group below or above it is folded
  bool operator==(const RowInfo&) const = default;
};

struct ColumnInfo {
  uint16_t width256 = 2340;  // 1/256 of a character of the standard font, padding included
  bool customWidth = false;
  bool hidden = false;
  std::optional<StyleId> style;
  uint8_t outlineLevel = 0;
  bool collapsed = false;
  bool operator==(const ColumnInfo&) const = default;
};

// One sheet of cells. Rows and columns are 1-based. Cells are sparse: only cells with a
// value or a non-default style are stored, each in 16 bytes with texts and formulas out of
// line; ForEachCell and ForEachCellInRow hand out cells built for the visit. What else the
// sheet holds is in its public SheetProperties.
class KQ_API Worksheet : public SheetProperties {
 public:
  // A sheet made outside a workbook has the .xls grid; a workbook gives its sheets its own.
  explicit Worksheet(std::string name, SheetLimits limits = kXlsLimits);
  ~Worksheet();
  Worksheet(const Worksheet&);  // deep copy
  Worksheet& operator=(const Worksheet&) = delete;

  const std::string& name() const { return name_; }
  // Unique among the sheets made in this process, a copy included: a handle that outlives
  // its sheet cannot mistake a new sheet at the same address for it.
  uint64_t id() const { return id_; }
  // No checks: the spreadsheet application applies the naming rules before it renames.
  void SetName(std::string name) { name_ = std::move(name); }
  // The last row and column of the sheet, its workbook's. The workbook sets them.
  // REQUIRES: FirstOutside(*this, limits) finds nothing; the properties of rows and columns
  // beyond them go.
  const SheetLimits& limits() const { return limits_; }
  void SetLimits(const SheetLimits& limits);

  // Cells. REQUIRES: limits().Holds(row, column).
  // nullptr when not stored. The cell stays valid until the sheet next changes.
  const Cell* FindCell(int row, int column) const;
  StyleId StyleAt(int row, int column) const;  // 0 when not stored
  // A copy of the cell, for reads that keep nothing: nullopt when not stored.
  std::optional<Cell> CopyCell(int row, int column) const;
  void SetCell(int row, int column, Cell cell);
  void SetValue(int row, int column, CellValue value);  // keeps the style, drops the runs
  void SetStyle(int row, int column, StyleId style);    // keeps the value
  void ClearCell(int row, int column);
  // Stores the cell that `decide` makes from the style stored at (row, column) (0 when
  // none): StyleAt and SetCell with one look-up, for writes whose value depends on the
  // cell's format. `decide` must not change the sheet.
  void UpdateCell(int row, int column, FunctionRef<Cell(StyleId)> decide);
  // The same as SetCell for each (column, cell) of `cells`, which go left to right, in one
  // pass when nothing is stored between the first and the last column: the way a paste
  // fills a row.
  void SetCellsInRow(int row, std::span<std::pair<int, Cell>> cells);
  // A cell stored from elsewhere, read in place: SetCellsInRow of these copies each value
  // and its runs once, straight into the sheet.
  struct CellCopy {
    int column;
    StyleId style;
    const CellValue* value;
    const TextRuns* runs;  // nullptr for none
  };
  void SetCellsInRow(int row, std::span<const CellCopy> cells);
  // A hint before storing `count` more cells in `row`: they then take no more memory than
  // they need.
  void ReserveCells(int row, size_t count);
  // Visits stored cells in row order, then column order.
  void ForEachCell(const std::function<void(int row, int column, const Cell&)>& visit) const;
  // Visits the stored cells of one row in column order.
  void ForEachCellInRow(int row, const std::function<void(int column, const Cell&)>& visit) const;
  size_t CellCount() const;
  // Reads without copying: the value at (row, column), Blank when nothing is stored there.
  CellView ViewCell(int row, int column) const;
  // Visits the stored cells inside `area` in row, then column order, read in place.
  void ForEachViewIn(const CellRange& area,
                     FunctionRef<void(int row, int column, const CellView&)> visit) const;
  // ForEachViewIn for reads that take numbers alone apart, such as sums: the stored numbers
  // go to `number` without a view, the other cells but blanks to `other`.
  void ForEachValueIn(const CellRange& area, FunctionRef<void(int row, int column, double)> number,
                      FunctionRef<void(int row, int column, const CellView&)> other) const;
  // Visits the formulas in row, then column order, without visiting the other cells.
  void ForEachFormula(
      const std::function<void(int row, int column, const Formula& formula)>& visit) const;
  // Stored cells of `row` in columns `firstColumn`..`lastColumn`, without visiting them.
  size_t CellCountInRow(int row, int firstColumn, int lastColumn) const;
  // The first and last column of `row` holding a stored cell; nullopt for a row without.
  std::optional<std::pair<int, int>> ColumnSpan(int row) const;
  // Changes whenever a member function changes cells, row or column properties (MutableRow
  // and MutableColumn count as a change when called), so that an unchanged area can be
  // recognised. No two sheets ever show the same revision.
  uint64_t revision() const;
  // 0 for a row that holds nothing; otherwise a value the row never had before, taken
  // whenever a member function changes its cells or properties. Rows that move keep theirs:
  // rows copied and only moved since then are known unchanged without a look.
  uint64_t RowStamp(int row) const;
  // The smallest rectangle holding every stored cell; nullopt for an empty sheet.
  std::optional<CellRange> UsedRange() const;

  // Rows and columns with properties of their own.
  const RowInfo* FindRow(int row) const;
  RowInfo& MutableRow(int row);  // created with defaults when absent
  void ForEachRow(const std::function<void(int row, const RowInfo&)>& visit) const;
  const ColumnInfo* FindColumn(int column) const;
  ColumnInfo& MutableColumn(int column);
  void ForEachColumn(const std::function<void(int column, const ColumnInfo&)>& visit) const;

  // Moves rows `row`..end down by `count`, leaving `count` empty default rows at `row`, or
  // removes `count` rows at `row` and pulls the rest up. Moves cells, row properties,
  // merged areas, row breaks, links, validation, conditional formats, comments, pictures
  // and the filter of this sheet only (what lies wholly in deleted rows goes with them); formula references and defined names
  // are the workbook's business (Workbook::InsertRows / DeleteRows).
  // ShiftRowsDown raises 1004 when stored cells or rows would be pushed past the last row.
  void ShiftRowsDown(int row, int count);
  void RemoveRows(int row, int count);

  // For edits that move cells of some sheet: offers every formula of this sheet that may
  // refer, through an unqualified reference, to row `fromRow` or below, and every formula
  // with a sheet-qualified reference or a name, to `rewrite`. It returns the new text (with
  // "=") or nullopt to keep the formula. Formulas that cannot reach `fromRow` are skipped
  // without being read, so repeated edits near the end of a long sheet stay cheap.
  // `reachAfter`, when given, bounds from above the largest row a rewritten formula refers
  // to, from the bound before the edit; without it the rewritten text is read again.
  using FormulaRewrite = FunctionRef<std::optional<std::string>(const std::string& text)>;
  void RewriteFormulas(int fromRow, FormulaRewrite rewrite,
                       const std::function<int(int reach)>& reachAfter = nullptr);

 private:
  struct Impl;
  // SetCellsInRow for either kind of cells; defined and used in worksheet.cpp only.
  template <class Item>
  void PutCellsInRow(int row, std::span<Item> cells);
  static uint64_t NextId();
  const uint64_t id_ = NextId();
  std::string name_;
  SheetLimits limits_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kq::workbook
