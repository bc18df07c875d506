#pragma once
#include <string>

namespace kq::excel {
class Worksheet;
}

namespace kq::common {

// What a template cell "reads as": its value as text with leading and trailing blanks
// removed. Marks, captions and keywords are compared with this text, exactly.
std::string ReadCellText(const excel::Worksheet& sheet, int row, int column);

}  // namespace kq::common
