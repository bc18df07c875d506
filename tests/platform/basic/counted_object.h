#pragma once
#include "platform/basic/unknown.h"

namespace kq::testing {

// A hand-counted object for tests; it records its count instead of deleting itself, so that a
// test can see every AddRef and Release.
class CountedObject : public IUnknown {
 public:
  static const Guid& Iid() {
    static const Guid iid = Guid::Parse("{6F1C2D3E-0000-4000-8000-00000000C0DE}");
    return iid;
  }
  uint32_t AddRef() override { return ++count; }
  uint32_t Release() override { return --count; }
  IUnknown* QueryInterface(const Guid& iid) override {
    if (iid != IID_IUnknown && iid != Iid()) return nullptr;
    AddRef();
    return this;
  }
  ~CountedObject() override = default;

  uint32_t count = 1;
};

}  // namespace kq::testing
