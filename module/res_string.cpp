/*
 * Picks the string table by the flavour the module runs as and builds the dialog's texts on it;
 * the flavour is asked for again at each lookup.
 */
#include "module/res_string.h"

#include "module/flavour.h"

namespace kq::common {

resources::Deliverable CurrentDeliverable() {
  return IsTallysheet() ? resources::Deliverable::TallySheet : resources::Deliverable::MonthSheet;
}

std::string ResString(int number) { return resources::LoadResString(CurrentDeliverable(), number); }

std::string BoxTitle() { return ResString(101); }

std::string FailureText(const RuntimeError& e, const char* separator) {
  return std::to_string(e.number()) + separator + e.description();
}

}  // namespace kq::common
