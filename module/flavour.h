#pragma once
#include <string_view>

namespace kq::common {

// Which of the two deliverables this copy of the plug-in is linked into. Each deliverable's
// registration code fixes it once when the library loads; everything that behaves
// differently in the two reads it here, so one test binary can exercise both.
enum class Flavour { Monthsheet, Tallysheet };

Flavour CurrentFlavour();
void SetFlavour(Flavour flavour);

// "monthsheet" or "tallysheet": the type library name, the ProgID's first part and the
// name the language component is given.
std::string_view FlavourName(Flavour flavour);
inline bool IsTallysheet() { return CurrentFlavour() == Flavour::Tallysheet; }

}  // namespace kq::common
