#pragma once
// FONT, FORMAT and XF records and their mapping to the model's CellStyle.
//
// FONT: height in twips (2), flags (2: 0x02 italic, 0x08 strikeout), colour (2), weight (2),
// escapement (2), underline (1), family (1), charset (1), reserved (1), name
// (ShortXLUnicodeString). Font index 4 is never used: index 5 is the fifth record.
// XF (20 bytes): font (2), format (2), flags (2: 0x01 locked, 0x02 hidden, 0x04 style XF,
// bits 4-15 parent), alignment (1: bits 0-2 horizontal, 3 wrap, 4-6 vertical), rotation (1),
// indent and shrink (1: bits 0-3 indent, 4 shrink), used attributes (1), border lines and
// colours (4 + 4), fill colours (2). Patterns sit in bits 26-31 of the second border word.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/workbook/cell_style.h"

namespace kq::xls {

workbook::Font ReadFont(std::span<const uint8_t> data);
std::vector<uint8_t> EncodeFont(const workbook::Font& font);

struct XfRecord {
  uint16_t font = 0;
  uint16_t format = 0;
  bool isStyle = false;
  workbook::Alignment alignment;
  workbook::Borders borders;
  workbook::Fill fill;
  workbook::Protection protection;
};

XfRecord ReadXf(std::span<const uint8_t> data);
// `isStyle` XFs have parent 0xFFF; cell XFs point at XF 0 and mark every attribute set.
std::vector<uint8_t> EncodeXf(const XfRecord& xf);

}  // namespace kq::xls
