#pragma once
#include <optional>
#include <string>

#include "platform/workbook/drawing_anchor.h"

namespace kq::workbook {

// A note on one cell (1-based). `box` is where its text box is drawn when shown; without
// one, the writer places it beside the cell.
struct Comment {
  int row = 1, column = 1;
  std::string author;
  std::string text;  // lines separated by "\n"
  bool visible = false;  // shown always, not only on hovering
  std::optional<DrawingAnchor> box;
  bool operator==(const Comment&) const = default;
};

}  // namespace kq::workbook
