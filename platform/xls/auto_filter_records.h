#pragma once
// AUTOFILTERINFO (0x009D): the number of columns with filter buttons (2). FILTERMODE
// (0x009B, empty): a criterion is in force. AUTOFILTER (0x009E), one per column with
// criteria: the column within the range (2), flags (2: bit 0 the two conditions are joined by
// OR, bits 2 and 3 simple equality, bit 4 top N), two conditions of 10 bytes (type (1: 2 RK,
// 4 double, 6 text, 0x0C blanks, 0x0E non-blanks), operator (1: 1 < .. 6 >=), 8 bytes of
// value; a text's is 4 reserved, its length (1), 3 more), then the texts of the text
// conditions (a flags byte and the characters). The range itself is the sheet's built-in
// name _FilterDatabase.
#include <cstdint>
#include <vector>

#include "platform/workbook/auto_filter.h"
#include "platform/xls/byte_order.h"

namespace kq::xls {

// Throws FormatError for damage or criteria the model does not hold (top N, blanks).
workbook::FilterColumn ReadFilterColumn(ByteReader& in);
std::vector<uint8_t> EncodeFilterColumn(const workbook::FilterColumn& column);

}  // namespace kq::xls
