/*
 * Serves the classes of a shared library through status-returning entry points, and calls such
 * entry points in other libraries. The server side writes or removes its registry entries, hands
 * out a factory for a requested class, and keeps objects and locks in one counter that
 * CanUnloadNow reads. Exceptions do not cross the boundary: they are stored in a per-thread slot
 * and a status code is returned instead. The calling side clears that slot before a call and reads
 * it after a failure, so the original error can be raised again.
 */
#include "platform/com/in_process_server.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <optional>
#include <utility>

#include "platform/basic/ref_counted.h"
#include "platform/com/cant_create_object.h"
#include "platform/com/last_server_error.h"
#include "platform/com/library_cache.h"
#include "platform/com/registry.h"

namespace kq::com {

namespace {

constexpr int32_t kAutomationError = 440;

// Held per thread, so a failure in one thread does not replace the reason another is about to
// read. Empty means that nothing has been recorded since the last clear.
thread_local std::optional<RuntimeError> lastServerError;

// Finds the library that contains `anchor`. Resolving the name gives an absolute path, so the
// registry entry does not depend on the current directory; if that fails, the loader's name is
// used as it is. The result is empty when the address belongs to no known library.
std::string OwnLibraryPath(const void* anchor) {
  Dl_info info{};
  if (!anchor || dladdr(anchor, &info) == 0 || !info.dli_fname) return {};
  char* resolved = realpath(info.dli_fname, nullptr);
  if (!resolved) return info.dli_fname;
  std::string path = resolved;
  // Given a null buffer, realpath allocates the result with malloc, so it is released with free.
  free(resolved);
  return path;
}

void CallServerEntry(const std::string& libraryPath, const char* symbol) {
  void* library = LoadServerLibrary(libraryPath);
  auto entry = reinterpret_cast<HResult (*)()>(ServerEntryPoint(library, libraryPath, symbol));
  ClearLastServerError();
  HResult hr = entry();
  if (!Failed(hr)) return;
  // The server's recorded error is preferred because it carries its own number and text. Without
  // one, 440 is raised with the entry point, the library and the status, such as 0x80040200.
  if (!LastServerError().description().empty()) throw LastServerError();
  throw RuntimeError(kAutomationError, std::string(symbol) + " of " + libraryPath + " failed (" +
                                           HResultText(hr) + ")");
}

}  // namespace

void ClearLastServerError() { lastServerError.reset(); }

const RuntimeError& LastServerError() {
  static const RuntimeError kNone(0, "");
  // The reference points into the slot and stays good until this thread next clears or records.
  // When nothing is recorded, the description is empty, which is what callers test.
  return lastServerError ? *lastServerError : kNone;
}

HResult RecordServerFailure(std::exception_ptr failure) noexcept {
  try {
    // Rethrowing recovers the exception's type: a RuntimeError is kept whole, and anything else
    // becomes 440. The returned kFail is general, so Register and Unregister return their own code
    // instead.
    std::rethrow_exception(failure);
  } catch (const RuntimeError& e) {
    lastServerError = e;
  } catch (const std::exception& e) {
    lastServerError = RuntimeError(kAutomationError, std::string("Automation error: ") + e.what());
  } catch (...) {
    lastServerError = RuntimeError(kAutomationError, "Automation error");
  }
  return kFail;
}

// Makes objects of one class. It refers to the server and to an element of classes_, so both must
// outlive it, and classes_ must not change after construction. The factory itself is not counted
// in live_; LockServer is the way to hold the server through it.
class InProcessServer::Factory final : public RefCounted<IClassFactory> {
 public:
  Factory(InProcessServer& server, const ServerDescription& cls) : server_(server), class_(cls) {}

  IUnknown* QueryInterface(const Guid& iid) override {
    return AnswerIf(iid, {IClassFactory::Iid()});
  }

  IUnknown* CreateInstance(const Guid& iid) override {
    if (!class_.factory) RaiseCantCreate(class_.progId + " has no factory");
    Ref<DispatchObject> object = class_.factory();
    if (!object) RaiseCantCreate(class_.progId + " made no object");
    // Must precede the QueryInterface below, which recognises the class's own interface id only
    // once it is declared.
    object->DeclareInterface(class_.interfaceName, class_.interfaceId, true, true);
    object->CountIn(server_.live_);
    // The returned pointer has its own count and survives the release of `object`. If `iid` is not
    // offered, that release destroys the object, and its destructor takes it off live_ again.
    return object->QueryInterface(iid);
  }

  void LockServer(bool lock) override {
    // Locks share the counter with objects, so two objects and one lock make 3. Each lock needs a
    // matching unlock before the count can return to zero.
    if (lock)
      server_.live_.Increment();
    else
      server_.live_.Decrement();
  }

 private:
  ~Factory() override = default;
  InProcessServer& server_;
  const ServerDescription& class_;  // held by server_
};

InProcessServer::InProcessServer(ServerDescription description, const void* anchor)
    : InProcessServer(std::vector<ServerDescription>{std::move(description)}, anchor) {}

InProcessServer::InProcessServer(std::vector<ServerDescription> classes, const void* anchor)
    : classes_(std::move(classes)), libraryPath_(OwnLibraryPath(anchor)) {}

InProcessServer::~InProcessServer() = default;

std::vector<ClassRegistration> InProcessServer::Registrations() const {
  std::vector<ClassRegistration> out;
  for (const ServerDescription& d : classes_) {
    ClassRegistration reg;
    reg.clsid = d.clsid;
    reg.className = d.className;
    reg.progId = d.progId;
    reg.libraryPath = libraryPath_;
    reg.threadingModel = d.threadingModel;
    reg.typeLib =
        TypeLibInfo{d.typeLibName, d.typeLibId, d.typeLibMajor, d.typeLibMinor, libraryPath_};
    reg.defaultInterface =
        InterfaceInfo{d.interfaceName, d.interfaceId, true, true, true, d.members};
    out.push_back(std::move(reg));
  }
  return out;
}

HResult InProcessServer::Register() noexcept {
  ClearLastServerError();
  try {
    // An entry without a path would be useless, as CreateObject refuses a class that names no
    // library.
    if (libraryPath_.empty())
      throw RuntimeError(ErrorNumber::kPathFileAccess,
                         "Cannot register the server: the library's own path is unknown");
    std::vector<ClassRegistration> regs = Registrations();
    // All classes go through a single Update, so they are written together.
    Registry::Update(Registry::DefaultPath(), [&](Registry& r) {
      for (const ClassRegistration& reg : regs) WriteClass(r, reg);
    });
    return kOk;
  } catch (...) {
    RecordServerFailure(std::current_exception());
    return kSelfRegistrationFailed;
  }
}

HResult InProcessServer::Unregister() noexcept {
  ClearLastServerError();
  try {
    std::vector<ClassRegistration> regs = Registrations();
    Registry::Update(Registry::DefaultPath(), [&](Registry& r) {
      for (const ClassRegistration& reg : regs) RemoveClass(r, reg);
    });
    return kOk;
  } catch (...) {
    RecordServerFailure(std::current_exception());
    return kSelfRegistrationFailed;
  }
}

HResult InProcessServer::GetClassObject(const Guid* clsid, const Guid* iid, void** out) noexcept {
  // `out` is checked first so that it can be nulled before any later failure returns; the caller
  // then finds no stale pointer there.
  if (!out) return kInvalidPointer;
  *out = nullptr;
  if (!clsid || !iid) return kInvalidPointer;
  for (const ServerDescription& cls : classes_) {
    if (*clsid != cls.clsid) continue;
    try {
      // The local Ref holds the factory's first count and QueryInterface adds the caller's. On
      // return the local one is dropped, which leaves the caller as owner, or destroys the factory
      // when `iid` is not offered.
      auto factory = Ref<IClassFactory>::Adopt(new Factory(*this, cls));
      IUnknown* asked = factory->QueryInterface(*iid);
      if (!asked) return kNoInterface;
      *out = asked;
      return kOk;
    } catch (...) {  // out of memory: a failure to report, not a reason to end the process
      return RecordServerFailure(std::current_exception());
    }
  }
  return kClassNotAvailable;
}

HResult InProcessServer::CanUnloadNow() noexcept { return live_.value() == 0 ? kOk : kFalse; }

void RegisterServer(const std::string& libraryPath) {
  CallServerEntry(libraryPath, "DllRegisterServer");
}

void UnregisterServer(const std::string& libraryPath) {
  CallServerEntry(libraryPath, "DllUnregisterServer");
}

}  // namespace kq::com
