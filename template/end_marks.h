#pragma once
#include <functional>
#include <string>

#include "platform/basic/checked_int.h"

namespace kq::excel {
class Worksheet;
}

namespace kq::common {

// How far the end marks are looked for: columns 1..255 of row 1, rows 1..255 of column 1.
inline constexpr int kEndMarkSearchLimit = 255;

// Sees each cell the search reads before it meets the mark, once, in order: its column
// (row 1) or its row (column 1), and the text it reads as. A dialect records sizes here, or
// acts on its own marks of column 1 (which it may clear; the search has read them).
using EndMarkVisitor = std::function<void(int position, const std::string& text)>;

// The layout's last column: the one before the first cell of row 1 that reads as `mark`;
// -1 when none of the first 255 does. A mark with blanks around it counts; a mark with any
// other character beside it does not.
Int16 FindColumnEndMark(const excel::Worksheet& sheet, const std::string& mark,
                        const EndMarkVisitor& beforeMark = {});

// The layout's last row, by the same rule down column 1.
Int16 FindRowEndMark(const excel::Worksheet& sheet, const std::string& mark,
                     const EndMarkVisitor& beforeMark = {});

}  // namespace kq::common
