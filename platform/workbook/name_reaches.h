#pragma once
// Internal: what a workbook's row edits keep of its defined names from one edit to the next.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/workbook/defined_name.h"
#include "platform/workbook/reference_edit.h"

namespace kq::workbook {

// How far down each defined name reaches in the scope of a row edit (RowReachInScope), kept
// so that a name the edits cannot reach is read once, not once per edit: a report inserting
// thousands of rows below its print titles. What is kept is keyed by the name's text, the
// scope and the limits, so a name changed, added or removed between edits is read afresh.
class NameReaches {
 public:
  // `name` is the workbook's name at `index`.
  int Reach(size_t index, const DefinedName& name, const ReferenceScope& scope,
            const SheetLimits& limits);
  // The name at `index` now reads `name.formula` and reaches at most `reach` in `scope`.
  void Update(size_t index, const DefinedName& name, const ReferenceScope& scope,
              const SheetLimits& limits, int reach);

 private:
  struct Known {
    std::string formula;
    ReferenceScope scope;
    SheetLimits limits;
    int reach = 0;
  };
  std::vector<Known> known_;  // by the name's index
};

}  // namespace kq::workbook
