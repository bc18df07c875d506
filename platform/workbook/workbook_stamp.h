#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/sheet_limits.h"
#include "platform/workbook/sheet_properties.h"
#include "platform/workbook/workbook_properties.h"

namespace kq::workbook {

class Workbook;

// Everything a save of a workbook writes, as a value to compare later: two stamps of one
// workbook are equal only while nothing a save would write has changed between them. Cells,
// rows and columns are known by each sheet's revision and the styles by their table's, so a
// stamp costs a copy of the properties (and the limits) only, never a walk over the cells.
class KQ_API WorkbookStamp {
 public:
  static WorkbookStamp Of(const Workbook& book);
  bool operator==(const WorkbookStamp&) const = default;

 private:
  struct Sheet {
    uint64_t id = 0;
    uint64_t revision = 0;
    std::string name;
    SheetProperties properties;
    bool operator==(const Sheet&) const = default;
  };
  WorkbookProperties properties_;
  SheetLimits limits_;
  uint64_t styles_ = 0;
  std::vector<Sheet> sheets_;  // in tab order
};

}  // namespace kq::workbook
