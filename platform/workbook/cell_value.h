#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace kq::workbook {

// The error values a cell can hold, by their BIFF8 codes.
enum class CellError : uint8_t {
  Null = 0x00,
  Div0 = 0x07,
  Value = 0x0F,
  Ref = 0x17,
  Name = 0x1D,
  Num = 0x24,
  NA = 0x2A
};

struct Formula {
  std::string text;  // as Excel shows it, with the leading "=", e.g. "=SUM(B2:B32)"
  // The last calculated result when one is known (from a file); monostate when not.
  std::variant<std::monostate, double, std::string, bool, CellError> cached;
  bool operator==(const Formula&) const = default;
};

// What a cell holds. Dates are numbers with a date number format, as in Excel.
using CellValue = std::variant<std::monostate, double, std::string, bool, CellError, Formula>;

}  // namespace kq::workbook
