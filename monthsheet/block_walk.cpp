/*
 * Walks the query's rows once and cuts them into blocks wherever the employee changes. A change
 * first closes the block before with its totals, then pastes the expanded template block and fills
 * its header; after that the row fills its day like any other. Only neighbouring rows are
 * compared, so the query must keep one employee's rows together, or that employee gets a second
 * block.
 */
#include "monthsheet/block_walk.h"

#include "export/column_address.h"
#include "monthsheet/day_expansion.h"
#include "monthsheet/day_fill.h"
#include "monthsheet/row_fields.h"
#include "monthsheet/template_layout.h"
#include "platform/ado/recordset.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "template/engine_run.h"

namespace kq::monthsheet {
namespace {

constexpr int kClipboardRounds = 4;  // blocks pasted between two emptyings of the clipboard

// Pastes block `block` at its top row and gives its rows the block's heights and groups.
int PasteBlock(const DayFill& fill, common::EngineRun& run, int block) {
  const BlockShape& shape = fill.shape;
  const int height = shape.Height.value();
  // Blocks follow each other without a gap: at a height of 38, block 0 starts at row 1 and block 2
  // at row 77.
  const int top = block * height + 1;
  // This has to come before the copy; emptying the clipboard after it would drop the cells about
  // to be pasted.
  if (block % kClipboardRounds == 0) excel::EmptyClipboard();
  run.TemplateSheet().Range("A1:" + common::ColumnAbsRef(shape.Width) + std::to_string(height)).Copy();
  fill.report.Paste(fill.report.Range("A" + std::to_string(top)));
  // Pasting a cell range in Excel does not bring the row heights and grouping along, so both are
  // set from the measured shape.
  for (int r = 1; r <= height; ++r) {
    excel::Range row = fill.report.Rows(top + r - 1);
    row.SetStoredHeight(shape.RowHeights.at(static_cast<size_t>(r - 1)));
    if (const int level = shape.OutlineLevels.at(static_cast<size_t>(r - 1)).value(); level > 1)
      row.SetOutlineLevel(level);
  }
  return top;
}

void FillHeader(const DayFill& fill, const RowFields& row, int top,
                const std::string& monthCellText) {
  const TemplateLayout& layout = fill.layout;
  // Header fields stand first in Fields and take their values from the block's first row. A
  // field's row counts from 1 within the block, hence the - 1.
  for (int i = 0; i < layout.HeaderFieldCount.value(); ++i) {
    const TemplateField& field = layout.Fields.at(static_cast<size_t>(i));
    const Variant value = row.Field(static_cast<size_t>(i));
    fill.report.Cells(top + field.Row.value() - 1, field.Column.value())
        .SetValue(value.IsNull() ? Variant(std::string()) : value);
  }
  if (layout.MonthRow != 0 || layout.MonthColumn != 0)
    fill.report.Cells(top + layout.MonthRow.value() - 1, layout.MonthColumn.value()).SetValue(Variant(monthCellText));
}

}  // namespace

WalkResult WriteEmployeeBlocks(const DayFill& fill, common::EngineRun& run, ado::Recordset& rows,
                               const std::string& yearText, const std::string& monthText) {
  const std::string monthCellText = yearText + "-" + monthText;
  WalkResult result;
  int block = -1;
  std::string previous, current;
  const RowFields row(rows, fill.layout);
  run.StartProgress(rows.RecordCount());
  for (int32_t i = 0; !rows.Eof(); ++i) {
    previous = current;
    current = row.EmpID().ToString();
    if (previous.empty() || previous != current) {
      // At the very first row no block is open yet, so there is nothing to total.
      if (block != -1) WriteBlockTotals(fill, block);
      ++block;
      const int top = PasteBlock(fill, run, block);
      result.BlockTops.push_back(top);
      ++result.BlocksWritten;
      FillHeader(fill, row, top, monthCellText);
    }
    FillDay(fill, row, current, block);
    rows.MoveNext();
    run.SetProgress(Int32::From(int64_t{i} + 1));
  }
  // Inside the loop a block is totalled only when the next one opens, so the last one is closed
  // here. Without rows, block is still -1 and nothing is written.
  if (block != -1) WriteBlockTotals(fill, block);
  return result;
}

}  // namespace kq::monthsheet
