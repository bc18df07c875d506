/*
 * Turns a ProgID into a live object and calls its members by name. Creation looks first in the
 * table of classes this process has registered. Without a match there, it finds the class in the
 * registry file, loads its library, obtains a class factory from DllGetClassObject and has that
 * factory make the object. A step that yields no factory or object ends in 429 with the reason
 * attached. The process table is shared between threads and is reached under its mutex.
 */
#include "platform/com/create_object.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/cant_create_object.h"
#include "platform/com/class_factory.h"
#include "platform/com/in_process_server.h"
#include "platform/com/last_server_error.h"
#include "platform/com/library_cache.h"
#include "platform/com/registry.h"
#include "platform/com/server_registration.h"

namespace kq::com {

namespace {

struct ProcessClass {
  std::string progId;
  Guid clsid;
  ProcessClassFactory factory;
};

std::mutex& ProcessClassMutex() {
  static std::mutex m;
  return m;
}
std::vector<ProcessClass>& ProcessClasses() {
  static auto* classes = new std::vector<ProcessClass>;  // outlives every static object
  return *classes;
}

// Returns a copy of the factory, so the lock is already released when CreateObject runs it. A
// factory may therefore register or create other classes itself; under the lock that would block
// on this non-recursive mutex.
std::optional<ProcessClassFactory> FindProcessClass(const std::string& progId) {
  std::lock_guard lock(ProcessClassMutex());
  for (const ProcessClass& c : ProcessClasses())
    if (EqualsIgnoringAsciiCase(c.progId, progId)) return c.factory;
  return std::nullopt;
}

Ref<IDispatch> CreateFromLibrary(const std::string& progId, const ClassRegistration& reg) {
  if (reg.libraryPath.empty())
    RaiseCantCreate("the class of \"" + progId + "\" names no library in the registry");
  void* library = LoadServerLibrary(reg.libraryPath);
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(
      ServerEntryPoint(library, reg.libraryPath, "DllGetClassObject"));
  void* out = nullptr;
  // Emptied before the call so that a description found afterwards belongs to this call and not to
  // an earlier failure on the thread.
  ClearLastServerError();
  HResult hr = getClassObject(&reg.clsid, &IClassFactory::Iid(), &out);
  // A success status with a null pointer counts as a failure too.
  if (Failed(hr) || !out) {
    std::string why =
        "DllGetClassObject of " + reg.libraryPath + " failed (" + HResultText(hr) + ")";
    if (!LastServerError().description().empty()) why += ": " + LastServerError().description();
    RaiseCantCreate(why);
  }
  // GetClassObject stores an IUnknown* in the void*, so the pointer goes back to that type before
  // the downcast. Adopt takes over the count the callee raised.
  auto factory =
      Ref<IClassFactory>::Adopt(static_cast<IClassFactory*>(static_cast<IUnknown*>(out)));
  IUnknown* object = factory->CreateInstance(IDispatch::Iid());
  if (!object) RaiseCantCreate("the class of \"" + progId + "\" offers no IDispatch");
  return Ref<IDispatch>::Adopt(static_cast<IDispatch*>(object));
}

}  // namespace

Ref<IDispatch> CreateObject(const std::string& progId) {
  if (std::optional<ProcessClassFactory> factory = FindProcessClass(progId)) {
    Ref<IDispatch> object = (*factory)();
    if (!object) RaiseCantCreate("the class of \"" + progId + "\" made no object");
    return object;
  }
  std::optional<ClassRegistration> reg;
  const auto registry = Registry::DefaultPath();
  try {
    reg = FindClassByProgId(Registry::Load(registry), progId);
  } catch (const RuntimeError& e) {
    // A registry that cannot be read surfaces as 429 like other creation failures, with its own
    // description kept.
    RaiseCantCreate(e.description());
  }
  if (!reg) RaiseCantCreate("\"" + progId + "\" is not registered in " + registry.string());
  return CreateFromLibrary(progId, *reg);
}

void RegisterProcessClass(const std::string& progId, const Guid& clsid,
                          ProcessClassFactory factory) {
  std::lock_guard lock(ProcessClassMutex());
  for (ProcessClass& c : ProcessClasses()) {
    if (EqualsIgnoringAsciiCase(c.progId, progId)) {
      // Replacing in place keeps one entry per ProgID: "A.B" followed by "a.b" leaves a single
      // entry, spelled "a.b".
      c = ProcessClass{progId, clsid, std::move(factory)};
      return;
    }
  }
  ProcessClasses().push_back(ProcessClass{progId, clsid, std::move(factory)});
}

void UnregisterProcessClass(const std::string& progId) {
  std::lock_guard lock(ProcessClassMutex());
  std::erase_if(ProcessClasses(),
                [&](const ProcessClass& c) { return EqualsIgnoringAsciiCase(c.progId, progId); });
}

Variant CallByName(const Ref<IDispatch>& obj, const std::string& name, InvokeKind kind,
                   std::span<Arg> args) {
  if (!obj) throw RuntimeError(ErrorNumber::kObjectNotSet);
  return obj->Invoke(obj->GetIDsOfNames(name), kind, args);
}

Variant CallByName(const Ref<IDispatch>& obj, const std::string& name, InvokeKind kind,
                   std::initializer_list<Arg> args) {
  // Elements of an initializer_list are const, while Invoke needs writable arguments, hence the
  // copy. A by-reference Arg copies its pointer, so the callee still writes to the caller's
  // variable.
  std::vector<Arg> list(args);
  return CallByName(obj, name, kind, std::span<Arg>(list));
}

Ref<IDispatch> AsDispatch(const Variant& value) {
  if (!value.IsObject()) throw RuntimeError(ErrorNumber::kObjectRequired);
  Ref<IUnknown> object = value.ToObject();
  if (!object) throw RuntimeError(ErrorNumber::kObjectNotSet);
  Ref<IDispatch> dispatch = QueryAs<IDispatch>(object);
  if (!dispatch) throw RuntimeError(ErrorNumber::kNoSuchMember);
  return dispatch;
}

}  // namespace kq::com
