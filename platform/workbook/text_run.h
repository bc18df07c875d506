#pragma once
#include <cstdint>
#include <vector>

#include "platform/workbook/cell_style.h"

namespace kq::workbook {

// A piece of a cell's text in a font of its own (rich text): from `start`, a byte offset
// into the cell's UTF-8 text at a character boundary, up to the next run's start or the end
// of the text. Text before the first run is in the font of the cell's style.
struct TextRun {
  uint32_t start = 0;
  Font font;
  bool operator==(const TextRun&) const = default;
};

// A cell's runs, their starts ascending; empty for text all in the cell's font.
using TextRuns = std::vector<TextRun>;

}  // namespace kq::workbook
