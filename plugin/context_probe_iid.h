#pragma once
#include "platform/basic/unknown.h"

namespace kq::common {

// Interface a KQ class factory answers with a probe of the module state instead of a KQ.
// Only tests and the scripted host ask for it; it is no member of _KQ and nothing is
// exported for it. Header only: the host includes it without linking anything of common.
inline const Guid& IID_ContextProbe() {
  static const Guid iid = Guid::Parse("{46A46519-0541-49F0-AA46-00CB311BB03F}");
  return iid;
}

}  // namespace kq::common
