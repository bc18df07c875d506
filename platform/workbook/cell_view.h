#pragma once
#include <cstdint>
#include <string>

#include "platform/workbook/cell_value.h"

namespace kq::workbook {

// A stored cell read in place, without a copy, for reads of many cells such as a
// calculation's or a save's. The pointers stay valid until the sheet next changes.
struct CellView {
  enum class Kind : uint8_t { Blank, Number, Boolean, Error, Text, Formula };
  Kind kind = Kind::Blank;  // Blank also for a cell that is not stored
  uint32_t style = 0;       // the cell's StyleId; 0 also for a cell that is not stored
  double number = 0;
  bool boolean = false;
  CellError error = CellError::Null;
  const std::string* text = nullptr;
  const Formula* formula = nullptr;
};

}  // namespace kq::workbook
