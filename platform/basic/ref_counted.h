#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"

namespace kq {

// The reference counting of every object of ours that implements an interface: a new
// object starts with a count of one, owned by whoever created it (Ref::Adopt), and deletes
// itself when the count reaches zero. The count is atomic, so references may be taken and
// dropped on any thread.
template <class Interface>
class KQ_API RefCounted : public Interface {
 public:
  uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t Release() override {
    const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  RefCounted() = default;
  ~RefCounted() override = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  // For QueryInterface: this object with its count raised.
  IUnknown* AnswerSelf() {
    AddRef();
    return this;
  }
  // For QueryInterface: this object with its count raised when `iid` is IUnknown or one of
  // `answered`; nullptr otherwise.
  IUnknown* AnswerIf(const Guid& iid, std::initializer_list<Guid> answered) {
    if (iid == IID_IUnknown || std::find(answered.begin(), answered.end(), iid) != answered.end())
      return AnswerSelf();
    return nullptr;
  }

 private:
  std::atomic<uint32_t> refs_{1};
};

}  // namespace kq
