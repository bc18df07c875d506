#pragma once
#include "platform/basic/api.h"
#include "platform/basic/unknown.h"

namespace kq::com {

// Makes the objects of one class; what DllGetClassObject hands out.
class KQ_API IClassFactory : public IUnknown {
 public:
  static const Guid& Iid();
  // A new object as interface `iid` with its count raised, or nullptr when the class does
  // not offer `iid`. Failures of the class's constructor propagate as RuntimeError.
  virtual IUnknown* CreateInstance(const Guid& iid) = 0;
  // While locked, the server reports that it cannot be unloaded.
  virtual void LockServer(bool lock) = 0;
};

}  // namespace kq::com
