#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/ref_counted.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"
#include "platform/com/dispatch.h"
#include "platform/com/type_info.h"

namespace kq::com {

// How many arguments a member takes: `required` first, then up to `optional` more.
// A property put counts its value as the last argument.
struct KQ_API Arity {
  size_t required = 0;
  size_t optional = 0;
  static constexpr size_t kAny = static_cast<size_t>(-1);
  static Arity Any() { return Arity{0, kAny}; }
};

// Counts the live objects of one in-process server (DllCanUnloadNow).
class KQ_API LiveObjectCount {
 public:
  void Increment() { n_.fetch_add(1); }
  void Decrement() { n_.fetch_sub(1); }
  long value() const { return n_.load(); }

 private:
  std::atomic<long> n_{0};
};

// Base of every automation object we write: reference counting, QueryInterface and late
// binding from a table of members registered by name (letter case ignored).
//
// Calls check the argument count against the member's Arity: too few or too many raise 450
// "Wrong number of arguments or invalid property assignment"; an omitted argument in a
// required place raises 449 "Argument not optional". An unknown name raises 438. A method
// may be read as a property and a property read called as a method, as the original
// runtime's callers do; assigning a member that has no put raises 450.
//
// Objects start with a count of one (Ref::Adopt it) and delete themselves at zero.
// IProvideTypeInfo is answered by a small companion object, so that a DispatchObject has
// one IUnknown and converts to Ref<IUnknown> and Variant as it is.
class KQ_API DispatchObject : public RefCounted<IDispatch> {
 public:
  using Handler = std::function<Variant(std::span<Arg> args)>;

  IUnknown* QueryInterface(const Guid& iid) override;
  DispId GetIDsOfNames(const std::string& name) override;
  Variant Invoke(DispId id, InvokeKind kind, std::span<Arg> args) override;
  // The interface as declared by DeclareInterface, with the members of the table.
  InterfaceInfo GetTypeInfo() const;

  // Names and flags of the default interface; the members come from the table.
  void DeclareInterface(std::string name, const Guid& iid, bool hidden, bool dual);
  // From now on this object is counted in `count` until it is destroyed.
  void CountIn(LiveObjectCount& count);

 protected:
  DispatchObject();
  ~DispatchObject() override;
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  // Registering a name again with the same kind replaces the handler.
  void AddMethod(const std::string& name, Handler handler);  // any number of arguments
  void AddMethod(const std::string& name, Arity arity, Handler handler);
  void AddPropertyGet(const std::string& name, Handler handler);  // no arguments
  void AddPropertyGet(const std::string& name, Arity arity, Handler handler);
  void AddPropertyPut(const std::string& name, Handler handler);  // exactly the value
  void AddPropertyPut(const std::string& name, Arity arity, Handler handler);
  // Further interfaces this object answers QueryInterface for, as `self` (which must
  // be this object seen as that interface).
  void AddInterface(const Guid& iid, IUnknown* self);

 private:
  struct Entry;
  struct Member;
  void Add(const std::string& name, InvokeKind kind, Arity arity, Handler handler);
  const Entry* Find(const Member& m, InvokeKind kind) const;

  std::vector<Member> members_;  // DispId = index + 1
  std::vector<std::pair<Guid, IUnknown*>> extraInterfaces_;
  std::string interfaceName_;  // empty until DeclareInterface
  Guid interfaceId_;
  bool hidden_ = false;
  bool dual_ = false;
  LiveObjectCount* liveCount_ = nullptr;  // not owned; outlives the object
};

// Argument access for handlers. An argument is absent when the call passed fewer, or
// passed it as Arg::Missing().
KQ_API bool HasArg(std::span<Arg> args, size_t index);
// The argument's value, or `fallback` when absent.
KQ_API Variant ArgOr(std::span<Arg> args, size_t index, Variant fallback);
// The argument itself (a by-reference one is the caller's variable); raises 449
// "Argument not optional" when absent.
KQ_API Variant& ArgAt(std::span<Arg> args, size_t index);

}  // namespace kq::com
