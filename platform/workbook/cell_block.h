#pragma once
#include <optional>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/cell_range.h"
#include "platform/workbook/sheet_features.h"
#include "platform/workbook/workbook.h"

namespace kq::workbook {

// A rectangle of cells lifted out of a sheet, as a copy holds it: values, formulas as
// written at the source, styles of the source workbook, the merged areas that lie wholly
// inside it, what its cells carry beyond values and formats (links, comments, validation,
// conditional formats, pictures) and, for whole rows, the rows' own properties.
struct CellBlock {
  struct Entry {
    int row;     // from the block's top, 0-based
    int column;  // from the block's left, 0-based
    Cell cell;
  };
  CellRange source;
  SheetLimits sourceLimits;  // the source sheet's
  std::vector<Entry> cells;                     // in row, then column order
  std::vector<CellRange> merged;                // 0-based offsets within the block
  std::vector<std::optional<RowInfo>> rowInfo;  // one per row when the block is whole rows
  BlockFeatures features;
  uint64_t sourceSheet = 0;          // the id of the sheet copied from
  std::vector<uint64_t> rowStamps;   // its rows' RowStamp when copied

  int rows() const { return source.rows(); }
  int columns() const { return source.columns(); }
  bool wholeRows() const { return sourceLimits.SpansAllColumns(source); }
};

KQ_API CellBlock CopyBlock(const Worksheet& sheet, const CellRange& range);
// True when CopyBlock(sheet, range) would give `block` but for its source: the same cells,
// values, formats, merged areas and rows' properties at the same places, and no features on
// either side. Rows that have only moved since `block` was copied read again without a copy.
KQ_API bool SameContentAt(const CellBlock& block, const Worksheet& sheet, const CellRange& range);
// The sheet's merged areas that lie wholly inside `range`, as offsets within it.
KQ_API std::vector<CellRange> MergedInside(const Worksheet& sheet, const CellRange& range);

// Pastes `block` with its top-left cell at (row, column) of `target`, a sheet of `book`:
// the target rectangle is cleared of cells and merged areas first, formulas move their
// relative references by the distance from the source, styles are taken over from
// `sourceStyles` (the source workbook's), merged areas and the block's features come along
// (PasteFeatures). With `withRowInfo`, the
// properties of whole rows (heights, formats) come along too. Raises 1004 when the block
// would reach past the sheet's last row or column; nothing is changed then.
KQ_API void PasteBlock(const CellBlock& block, const StyleTable& sourceStyles, Workbook& book,
                       Worksheet& target, int row, int column, bool withRowInfo);

}  // namespace kq::workbook
