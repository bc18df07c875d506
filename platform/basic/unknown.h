#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/basic/api.h"

namespace kq {

// A 128-bit identifier written as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}; `bytes` are in
// the order of the hex digits of that text.
struct KQ_API Guid {
  std::array<uint8_t, 16> bytes{};

  // Parses the braced form (letter case ignored); throws RuntimeError 5 on bad text.
  static Guid Parse(const std::string& text);
  std::string ToString() const;  // upper case, braced
  bool operator==(const Guid&) const = default;
  auto operator<=>(const Guid&) const = default;
};

// The root of every object a Variant can hold. Reference counted by hand, as COM objects
// are: a new object starts with a count of one, owned by whoever created it.
class KQ_API IUnknown {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // Returns the object as the interface `iid` with its count raised, or nullptr.
  virtual IUnknown* QueryInterface(const Guid& iid) = 0;

 protected:
  virtual ~IUnknown() = default;
};

KQ_API extern const Guid IID_IUnknown;

// Owning reference to an IUnknown-derived object; copies AddRef, destruction Releases.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Adopts a reference the caller already holds (e.g. a fresh object or a QueryInterface result).
  static Ref Adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Takes a new reference of its own.
  static Ref Share(T* p) {
    if (p) p->AddRef();
    return Adopt(p);
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : p_(o.get()) {
    if (p_) p_->AddRef();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() { reset(); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives up ownership without releasing.
  T* detach() { return std::exchange(p_, nullptr); }
  bool operator==(const Ref& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

// Asks `obj` for interface `I` (which must declare `static const Guid& Iid()`); empty when
// the object does not offer it.
template <class I, class T>
Ref<I> QueryAs(const Ref<T>& obj) {
  if (!obj) return {};
  return Ref<I>::Adopt(static_cast<I*>(obj->QueryInterface(I::Iid())));
}

}  // namespace kq
