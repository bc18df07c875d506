/*
 * Implements late binding over a table that each object fills with its own members. GetIDsOfNames
 * turns a name into a position in that table, and Invoke takes the position, picks the entry for
 * the requested kind, checks the arguments and runs the handler. Members are appended and not
 * removed or reordered, so an id remains valid for the object's lifetime. GetTypeInfo describes
 * the same table, and the argument helpers at the end let handlers read what Invoke passed them.
 */
#include "platform/com/dispatch_object.h"

#include <utility>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::com {

namespace {

[[noreturn]] void RaiseWrongArgumentCount() {
  throw RuntimeError(ErrorNumber::kWrongArgumentCount);
}

[[noreturn]] void RaiseNoSuchMember() { throw RuntimeError(ErrorNumber::kNoSuchMember); }

// What QueryInterface hands out for IProvideTypeInfo: it keeps its owner alive and
// answers every other interface as the owner.
class TypeInfoCompanion final : public RefCounted<IProvideTypeInfo> {
 public:
  explicit TypeInfoCompanion(DispatchObject& owner) : owner_(Ref<DispatchObject>::Share(&owner)) {}
  IUnknown* QueryInterface(const Guid& iid) override {
    // Sending IUnknown requests to the owner gives companion and owner one identity: both answer
    // with the same IUnknown pointer.
    if (iid != IProvideTypeInfo::Iid()) return owner_->QueryInterface(iid);
    return AnswerSelf();
  }
  InterfaceInfo GetTypeInfo() override { return owner_->GetTypeInfo(); }

 private:
  ~TypeInfoCompanion() override = default;
  Ref<DispatchObject> owner_;
};

}  // namespace

// One way of using a member. A name with both a get and a put has two entries, each with its own
// arity and handler.
struct DispatchObject::Entry {
  InvokeKind kind;
  Arity arity;
  Handler handler;
};

struct DispatchObject::Member {
  std::string name;  // as first registered
  std::vector<Entry> entries;
};

DispatchObject::DispatchObject() = default;

DispatchObject::~DispatchObject() {
  if (liveCount_) liveCount_->Decrement();
}

IUnknown* DispatchObject::QueryInterface(const Guid& iid) {
  // Each query makes a fresh companion, whose initial count of one passes to the caller.
  if (iid == IProvideTypeInfo::Iid()) return new TypeInfoCompanion(*this);
  // The declared id takes part only once an interface name is set, because before that
  // interfaceId_ identifies nothing.
  if (iid == IID_IUnknown || iid == IDispatch::Iid() ||
      (!interfaceName_.empty() && iid == interfaceId_))
    return AnswerSelf();
  for (const auto& [id, self] : extraInterfaces_) {
    if (id == iid) {
      // The caller receives a counted pointer here as in the other branches; `self` is this same
      // object, so its own count is the one to raise.
      AddRef();
      return self;
    }
  }
  return nullptr;
}

DispId DispatchObject::GetIDsOfNames(const std::string& name) {
  for (size_t i = 0; i < members_.size(); ++i)
    if (EqualsIgnoringAsciiCase(members_[i].name, name)) return static_cast<DispId>(i + 1);
  RaiseNoSuchMember();
}

// Looks for the exact kind first, then for one substitute. Method and PropertyGet stand in for
// each other, and PropertyPutRef falls back to PropertyPut but not the reverse. The Add functions
// register no PropertyPutRef, so such an assignment reaches the put handler.
const DispatchObject::Entry* DispatchObject::Find(const Member& m, InvokeKind kind) const {
  auto exact = [&](InvokeKind k) -> const Entry* {
    for (const Entry& e : m.entries)
      if (e.kind == k) return &e;
    return nullptr;
  };
  if (const Entry* e = exact(kind)) return e;
  switch (kind) {
    case InvokeKind::Method:
      return exact(InvokeKind::PropertyGet);
    case InvokeKind::PropertyGet:
      return exact(InvokeKind::Method);
    case InvokeKind::PropertyPutRef:
      return exact(InvokeKind::PropertyPut);
    case InvokeKind::PropertyPut:
      return nullptr;
  }
  return nullptr;
}

Variant DispatchObject::Invoke(DispId id, InvokeKind kind, std::span<Arg> args) {
  // Ids arrive from callers and start at 1, so 0 and anything past the table's end are refused
  // before the index is formed.
  if (id < 1 || static_cast<size_t>(id) > members_.size()) RaiseNoSuchMember();
  const Entry* entry = Find(members_[id - 1], kind);
  if (!entry) {
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
      RaiseWrongArgumentCount();  // assigning a member that cannot be assigned
    RaiseNoSuchMember();
  }
  const Arity& arity = entry->arity;
  if (args.size() < arity.required) RaiseWrongArgumentCount();
  // Arity{1, 1} accepts one or two arguments. kAny has to be tested before the sum, since 1 + kAny
  // wraps to 0 and would refuse every call.
  if (arity.optional != Arity::kAny && args.size() > arity.required + arity.optional)
    RaiseWrongArgumentCount();
  // Only required places are checked. An omitted optional argument goes through to the handler,
  // which detects it with HasArg.
  for (size_t i = 0; i < arity.required && i < args.size(); ++i)
    if (args[i].missing) throw RuntimeError(ErrorNumber::kArgumentNotOptional);
  // The handler may replace this member; keep it alive for the call.
  Handler handler = entry->handler;
  return handler(args);
}

InterfaceInfo DispatchObject::GetTypeInfo() const {
  InterfaceInfo info;
  info.name = interfaceName_;
  info.iid = interfaceId_;
  info.hidden = hidden_;
  info.dual = dual_;
  info.oleAutomation = dual_;  // a dual interface is automation-compatible by definition
  // A member with a get and a put is listed twice, once for each kind.
  for (const Member& m : members_)
    for (const Entry& e : m.entries) info.members.push_back(MemberInfo{m.name, e.kind});
  return info;
}

void DispatchObject::DeclareInterface(std::string name, const Guid& iid, bool hidden, bool dual) {
  interfaceName_ = std::move(name);
  interfaceId_ = iid;
  hidden_ = hidden;
  dual_ = dual;
}

void DispatchObject::CountIn(LiveObjectCount& count) {
  // Leaving the previous count first keeps the object in one count at a time; the destructor then
  // gives back the last one.
  if (liveCount_) liveCount_->Decrement();
  liveCount_ = &count;
  liveCount_->Increment();
}

void DispatchObject::Add(const std::string& name, InvokeKind kind, Arity arity, Handler handler) {
  Member* member = nullptr;
  for (Member& m : members_)
    if (EqualsIgnoringAsciiCase(m.name, name)) member = &m;
  // A new name goes to the end, which leaves the ids already handed out unchanged. A known name
  // keeps its first spelling, even when registered again in other letter case.
  if (!member) member = &members_.emplace_back(Member{name, {}});
  for (Entry& e : member->entries) {
    if (e.kind == kind) {
      e = Entry{kind, arity, std::move(handler)};
      return;
    }
  }
  member->entries.push_back(Entry{kind, arity, std::move(handler)});
}

void DispatchObject::AddMethod(const std::string& name, Handler handler) {
  Add(name, InvokeKind::Method, Arity::Any(), std::move(handler));
}
void DispatchObject::AddMethod(const std::string& name, Arity arity, Handler handler) {
  Add(name, InvokeKind::Method, arity, std::move(handler));
}
void DispatchObject::AddPropertyGet(const std::string& name, Handler handler) {
  Add(name, InvokeKind::PropertyGet, Arity{0, 0}, std::move(handler));
}
void DispatchObject::AddPropertyGet(const std::string& name, Arity arity, Handler handler) {
  Add(name, InvokeKind::PropertyGet, arity, std::move(handler));
}
void DispatchObject::AddPropertyPut(const std::string& name, Handler handler) {
  // The assigned value is the one argument. A put with one index would need Arity{2, 0}, index
  // first and value last.
  Add(name, InvokeKind::PropertyPut, Arity{1, 0}, std::move(handler));
}
void DispatchObject::AddPropertyPut(const std::string& name, Arity arity, Handler handler) {
  Add(name, InvokeKind::PropertyPut, arity, std::move(handler));
}

void DispatchObject::AddInterface(const Guid& iid, IUnknown* self) {
  // Stored without raising the count: the pointer is the object itself, and a count held on itself
  // would keep it from ever reaching zero.
  extraInterfaces_.emplace_back(iid, self);
}

bool HasArg(std::span<Arg> args, size_t index) {
  return index < args.size() && !args[index].missing;
}

Variant ArgOr(std::span<Arg> args, size_t index, Variant fallback) {
  return HasArg(args, index) ? args[index].get() : std::move(fallback);
}

Variant& ArgAt(std::span<Arg> args, size_t index) {
  if (!HasArg(args, index)) throw RuntimeError(ErrorNumber::kArgumentNotOptional);
  // Writing through the result changes the caller's variable for a by-reference argument, but only
  // the slot in `args` for a by-value one.
  return args[index].get();
}

bool InterfaceInfo::HasMember(const std::string& memberName) const {
  for (const MemberInfo& m : members)
    if (EqualsIgnoringAsciiCase(m.name, memberName)) return true;
  return false;
}

}  // namespace kq::com
