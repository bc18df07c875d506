#pragma once
// CONDFMT (0x01B0): count of the CF records that follow (2), recalculation flag (bit 0) and
// an id (2; 0x0001 as LibreOffice writes it),
// the bounding range (rows, columns), then the ranges: count (2) and 8 bytes each.
// CF (0x01B1): kind (1: 1 cell value, 2 formula), operator (1: 1 between .. 8 less or equal),
// sizes of formula 1 and 2 (2 + 2), the format block, then the formulas' tokens, relative
// references as offsets from the top-left cell of the first range.
// Format block: flags (4: bits 0-21 set for what it leaves alone, bit 26 font block, 28 border
// block, 29 pattern block follow), 2 bytes, then the blocks present in that order: font (118
// bytes), border (8), pattern (4).
#include <cstdint>
#include <vector>

#include "platform/workbook/conditional_format.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/formula_links.h"
#include "platform/xls/record_reader.h"

namespace kq::xls {

// Reads the ranges of a CONDFMT and the number of CF records that belong to it.
workbook::ConditionalFormat ReadConditionalFormatHeader(ByteReader& in, size_t& rules);
// One rule of `format` (whose ranges are read), its formulas written for the first range's
// top-left cell. Throws FormatError for damage or what the model cannot hold.
workbook::ConditionalRule ReadConditionalRule(ByteReader& in, const workbook::ConditionalFormat& format,
                                              const FormulaLinks& links);
// A CONDFMT and its CF records for each at most kMaxRangesPerRule ranges. Throws
// RuntimeError 1004 for a formula that cannot be written.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> EncodeConditionalFormat(
    const workbook::ConditionalFormat& format, const FormulaLinks& links);

}  // namespace kq::xls
