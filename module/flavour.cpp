/*
 * Holds the one flavour value of this linked copy, Monthsheet until SetFlavour runs, and spells
 * its name.
 */
#include "module/flavour.h"

namespace kq::common {
namespace {
Flavour g_flavour = Flavour::Monthsheet;
}

Flavour CurrentFlavour() { return g_flavour; }
void SetFlavour(Flavour flavour) { g_flavour = flavour; }

std::string_view FlavourName(Flavour flavour) {
  return flavour == Flavour::Tallysheet ? "tallysheet" : "monthsheet";
}

}  // namespace kq::common
