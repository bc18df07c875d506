#pragma once
#include <cstdint>

namespace kq::workbook {

struct SheetWindow {
  bool showGridlines = true;
  bool showHeadings = true;
  bool showZeros = true;
  bool selected = false;  // part of the selected group of tabs
  uint16_t zoomPercent = 100;
  // Frozen panes: rows above and columns left of the split stay in view; 0 for none.
  uint16_t frozenRows = 0;
  uint16_t frozenColumns = 0;
  int topRow = 1;  // first visible row and column
  int leftColumn = 1;
  bool operator==(const SheetWindow&) const = default;
};

}  // namespace kq::workbook
