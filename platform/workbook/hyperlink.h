#pragma once
#include <string>

#include "platform/workbook/cell_range.h"

namespace kq::workbook {

// A link on a cell or an area. `target` is where it goes outside the workbook: a URL
// ("https://...", "mailto:...") or a file path, relative to the workbook's folder unless
// absolute; `location` is a place inside the target, or inside this workbook when there is
// no target ("Sheet2!B3", a defined name), written without "#". An in-workbook location is
// text: edits of rows or sheets do not change it, as in Excel.
struct Hyperlink {
  CellRange area;
  std::string target;
  std::string location;
  std::string tooltip;  // shown on hovering; empty for none
  bool operator==(const Hyperlink&) const = default;
};

}  // namespace kq::workbook
