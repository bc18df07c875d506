#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/workbook/auto_filter.h"
#include "platform/workbook/cell_range.h"
#include "platform/workbook/comment.h"
#include "platform/workbook/conditional_format.h"
#include "platform/workbook/data_validation.h"
#include "platform/workbook/hyperlink.h"
#include "platform/workbook/outline_settings.h"
#include "platform/workbook/page_setup.h"
#include "platform/workbook/picture.h"
#include "platform/workbook/sheet_protection.h"
#include "platform/workbook/sheet_window.h"

namespace kq::workbook {

// What a sheet holds beside its name, cells, rows and columns, as plain values compared
// whole. A property a save writes belongs here, so that a workbook's stamp sees it change.
struct SheetProperties {
  uint16_t defaultRowHeightTwips = 255;
  uint16_t defaultColumnWidth = 8;  // characters, as DEFCOLWIDTH holds it
  std::vector<CellRange> mergedAreas;
  // Manual breaks: a row break r starts a new page at row r; a column break c at column c.
  std::vector<int> rowBreaks;
  std::vector<int> columnBreaks;
  PageSetup pageSetup;
  SheetWindow window;
  bool hidden = false;
  // What designers add to cells beyond values and formats.
  std::vector<Hyperlink> hyperlinks;
  std::vector<DataValidation> validations;
  std::vector<ConditionalFormat> conditionalFormats;
  std::vector<Comment> comments;
  std::vector<Picture> pictures;  // in drawing order, the first lowest
  std::optional<AutoFilter> autoFilter;
  OutlineSettings outline;
  SheetProtection protection;
  bool operator==(const SheetProperties&) const = default;
};

}  // namespace kq::workbook
