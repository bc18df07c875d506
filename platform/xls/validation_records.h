#pragma once
// DVAL (0x01B2, 18 bytes): flags (2), window position (4 + 4), drop-down object id (4,
// 0xFFFFFFFF for none), count of the DV records that follow (4).
// DV (0x01BE): flags (4: type bits 0-3, error style 4-6, explicit list 0x80, allow blank
// 0x100, no in-cell arrow 0x200, show input 0x40000, show error 0x80000, operator bits
// 20-23), four strings (prompt title, error title, prompt, error; an empty one is one NUL),
// formula 1 and 2 (each cce (2), 2 unused, tokens; relative references are offsets from the
// top-left cell of the first range), then the ranges: count (2) and 8 bytes each.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/workbook/data_validation.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/formula_links.h"

namespace kq::xls {

inline constexpr size_t kMaxRangesPerRule = 512;  // ranges in one DV or CONDFMT record

// Throws FormatError for damage or a formula the model cannot hold.
workbook::DataValidation ReadValidation(ByteReader& in, const FormulaLinks& links);
// One DV record per at most kMaxRangesPerRule ranges. Throws RuntimeError 1004 for a
// formula that cannot be written.
std::vector<std::vector<uint8_t>> EncodeValidation(const workbook::DataValidation& rule,
                                                   const FormulaLinks& links);
std::vector<uint8_t> EncodeValidationHeader(size_t ruleRecords);

// The ranges of a rule record (count, then rows and columns, 0-based).
std::vector<workbook::CellRange> ReadRanges(ByteReader& in);
void WriteRanges(ByteWriter& b, const std::vector<workbook::CellRange>& ranges);
// `areas` top to bottom, then left to right, in pieces of at most kMaxRangesPerRule; each
// piece's record writes the rule's formulas for the piece's own first cell. Sorted, a
// record's first range starts at the top-left corner of its bound where it can, so that
// readers which take either cell for the formulas' base agree.
std::vector<std::vector<workbook::CellRange>> RangePieces(std::vector<workbook::CellRange> areas);
// The order RangePieces writes: a rule read is kept so, its formulas written for its new
// first cell, and writes it back unchanged.
void SortRanges(std::vector<workbook::CellRange>& areas, const std::function<void(int rows, int columns)>& reanchor);

}  // namespace kq::xls
