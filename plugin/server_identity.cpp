/*
 * Keeps one COM identity per deliverable and picks between them by the current flavour. The
 * records are function-local statics, built on first use and kept until the process ends, so
 * callers may hold the returned references.
 */
#include "plugin/server_identity.h"

namespace kq::common {

const ServerIdentity& MonthsheetIdentity() {
  // Filled by position: library, class, then interface id. All three are Guids, so a swapped pair
  // would still compile.
  static const ServerIdentity id{Flavour::Monthsheet,
                                 "monthsheet",
                                 "monthsheet.KQ",
                                 Guid::Parse("{736347DF-E3AC-4B56-853E-44597B94709A}"),
                                 Guid::Parse("{6A5A03BC-6B4F-47BF-9836-D2ABD258E7BF}"),
                                 Guid::Parse("{42151D8C-BFED-4120-8EE1-6CE5B2F27EB4}")};
  return id;
}

const ServerIdentity& TallysheetIdentity() {
  static const ServerIdentity id{Flavour::Tallysheet,
                                 "tallysheet",
                                 "tallysheet.KQ",
                                 Guid::Parse("{FB9E12B7-03CB-4716-89A8-15D35AF12AEC}"),
                                 Guid::Parse("{AC45BF0D-EBE0-49F7-B533-D8821C7E143D}"),
                                 Guid::Parse("{22044BC2-EA74-4E7F-BC1F-63723E768B15}")};
  return id;
}

const ServerIdentity& CurrentIdentity() {
  // A flavour other than Tallysheet gets the Monthsheet identity.
  return CurrentFlavour() == Flavour::Tallysheet ? TallysheetIdentity() : MonthsheetIdentity();
}

}  // namespace kq::common
