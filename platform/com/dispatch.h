#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"

namespace kq::com {

using DispId = int32_t;

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

// One argument of a call by name, in call order. A by-reference argument points at the
// caller's variable, which the callee may read and write; an omitted optional argument is
// `missing` and carries no value.
struct KQ_API Arg {
  Variant value;
  Variant* ref = nullptr;
  bool missing = false;

  static Arg ByVal(Variant v) { return Arg{std::move(v), nullptr, false}; }
  static Arg ByRef(Variant& v) { return Arg{Variant(), &v, false}; }
  static Arg Missing() { return Arg{Variant(), nullptr, true}; }
  Variant& get() { return ref ? *ref : value; }
  const Variant& get() const { return ref ? *ref : value; }
};

// Late binding: members are found by name (ignoring letter case) and called with a list
// of arguments. GetIDsOfNames raises 438 for a member the object does not have.
class KQ_API IDispatch : public IUnknown {
 public:
  static const Guid& Iid();
  virtual DispId GetIDsOfNames(const std::string& name) = 0;
  virtual Variant Invoke(DispId id, InvokeKind kind, std::span<Arg> args) = 0;
};

}  // namespace kq::com
