#pragma once
#include <string>

#include "module/flavour.h"
#include "platform/basic/unknown.h"

namespace kq::common {

// The COM identity of one deliverable, fixed once and kept for every build.
struct ServerIdentity {
  Flavour flavour;
  std::string typeLibName;  // "monthsheet"
  std::string progId;       // "monthsheet.KQ"
  Guid libId;
  Guid clsid;
  Guid iid;  // _KQ
};

const ServerIdentity& MonthsheetIdentity();
const ServerIdentity& TallysheetIdentity();
// The identity of the flavour this copy runs as.
const ServerIdentity& CurrentIdentity();

}  // namespace kq::common
