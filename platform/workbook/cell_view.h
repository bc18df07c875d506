#pragma once
#include <cstdint>
#include <string>

#include "platform/workbook/cell_value.h"
#include "platform/workbook/text_run.h"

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
  const TextRuns* runs = nullptr;  // a text's runs; nullptr when it has none
  const Formula* formula = nullptr;
};

// The value `view` shows, copied out of the sheet.
inline CellValue ValueOf(const CellView& view) {
  switch (view.kind) {
    case CellView::Kind::Blank:
      return {};
    case CellView::Kind::Number:
      return view.number;
    case CellView::Kind::Boolean:
      return view.boolean;
    case CellView::Kind::Error:
      return view.error;
    case CellView::Kind::Text:
      return *view.text;
    case CellView::Kind::Formula:
      return *view.formula;
  }
  return {};
}

}  // namespace kq::workbook
