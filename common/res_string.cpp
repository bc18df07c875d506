/*
 * Picks each numbered text from the string table of the deliverable that matches the current
 * flavour, and joins a runtime error's number and description into one text for message boxes.
 */
#include "common/res_string.h"

#include "common/flavour.h"
#include "resources/string_table.h"

namespace kq::common {

std::string ResString(int number) {
  const auto deliverable = CurrentFlavour() == Flavour::Tallysheet
                               ? resources::Deliverable::TallySheet
                               : resources::Deliverable::MonthSheet;
  return resources::LoadResString(deliverable, number);
}

std::string BoxTitle() { return ResString(101); }

std::string FailureText(const RuntimeError& e, const char* separator) {
  return std::to_string(e.number()) + separator + e.description();
}

}  // namespace kq::common
