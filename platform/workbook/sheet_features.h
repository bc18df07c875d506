#pragma once
// The edits of whole rows and of copy and paste applied to what a sheet holds beyond its
// cells: links, validation, conditional formats, comments, pictures and the filter.
#include <optional>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/cell_range.h"
#include "platform/workbook/worksheet.h"

namespace kq::workbook {

// What a copied rectangle carries beyond its cells, at the coordinates of its source:
// links, validation and conditional formats cut to the rectangle, the comments of its
// cells and the pictures whose top-left corner lies inside it.
struct BlockFeatures {
  std::vector<Hyperlink> hyperlinks;
  std::vector<DataValidation> validations;
  std::vector<ConditionalFormat> conditionalFormats;
  std::vector<Comment> comments;
  std::vector<Picture> pictures;
  bool empty() const {
    return hyperlinks.empty() && validations.empty() && conditionalFormats.empty() &&
           comments.empty() && pictures.empty();
  }
};

KQ_API BlockFeatures CopyFeatures(const Worksheet& sheet, const CellRange& range);
// Pastes `features`, copied from `source`, with the source's top-left cell at (row, column)
// of `target`: the target rectangle's own links, comments, validation and conditional
// formats give way; rule formulas move by the distance, as Excel adjusts them; a rule
// equal to one the sheet has already (after that move) extends that rule's areas.
KQ_API void PasteFeatures(const BlockFeatures& features, const CellRange& source, Worksheet& target,
                          int row, int column);

// Rows `row`..`row + count - 1` inserted or deleted in `sheet`: areas and anchors below
// move, those spanning the rows stretch or shrink, what lies wholly in deleted rows goes,
// and rule formulas follow their cells.
void InsertRowsInFeatures(Worksheet& sheet, int row, int count);
void DeleteRowsInFeatures(Worksheet& sheet, int row, int count);

// The same edits on one rectangle; nullopt when it is pushed past `lastRow` or deleted.
KQ_API std::optional<CellRange> InsertRowsInArea(CellRange area, int row, int count, int lastRow);
KQ_API std::optional<CellRange> DeleteRowsInArea(CellRange area, int row, int count);

}  // namespace kq::workbook
