#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/unknown.h"
#include "platform/com/class_factory.h"
#include "platform/com/dispatch_object.h"
#include "platform/com/hresult.h"
#include "platform/com/server_registration.h"
#include "platform/com/type_info.h"

namespace kq::com {

// What a server is made of: one creatable class with a hidden dual default interface.
struct KQ_API ServerDescription {
  Guid clsid;
  std::string className = "KQ";
  std::string progId;  // e.g. "monthsheet.KQ"
  std::string typeLibName;
  Guid typeLibId;
  int typeLibMajor = 1;
  int typeLibMinor = 0;
  std::string interfaceName = "_KQ";
  Guid interfaceId;
  std::vector<MemberInfo> members;  // e.g. {{"ShowA", InvokeKind::Method}}
  std::string threadingModel = "Apartment";
  // A new object of the class (count one); the server declares the interface on it and
  // counts it while it lives.
  std::function<Ref<DispatchObject>()> factory;
};

// The four entry points behind one server library, which serves one class or several
// (the host's components). A deliverable holds one instance for its lifetime;
// KQ_IN_PROCESS_SERVER defines it and the C entry points.
class KQ_API InProcessServer {
 public:
  // `anchor` is any address inside the server's library; its path comes from dladdr.
  InProcessServer(ServerDescription description, const void* anchor);
  // REQUIRES: `classes` is not empty.
  InProcessServer(std::vector<ServerDescription> classes, const void* anchor);
  ~InProcessServer();
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;

  // Write / remove the entries of all classes in the registry file (Registry::DefaultPath())
  // in one change. A failure returns kSelfRegistrationFailed and leaves its reason in
  // LastServerError(); the registry is then as it was.
  HResult Register() noexcept;
  HResult Unregister() noexcept;
  HResult GetClassObject(const Guid* clsid, const Guid* iid, void** out) noexcept;
  // kOk when no object of any class is alive and the server is not locked, else kFalse.
  HResult CanUnloadNow() noexcept;

  std::vector<ClassRegistration> Registrations() const;  // what Register writes
  const std::vector<ServerDescription>& classes() const { return classes_; }
  // The first (for a one-class server, the only) class.
  const ServerDescription& description() const { return classes_.front(); }
  const std::string& libraryPath() const { return libraryPath_; }

 private:
  class Factory;
  std::vector<ServerDescription> classes_;
  std::string libraryPath_;
  LiveObjectCount live_;  // objects and locks of all classes
};

// Why the last Register/Unregister/GetClassObject of any server in this thread failed.
KQ_API const RuntimeError& LastServerError();

// The C entry points, as the loader finds them with dlsym.
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
using DllGetClassObjectFn = HResult (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = HResult (*)();

// What a registration tool does: load the library (kept loaded) and call its
// DllRegisterServer / DllUnregisterServer. Raises 429 when the library cannot be loaded
// or lacks the entry point, and the server's own error when the call fails.
KQ_API void RegisterServer(const std::string& libraryPath);
KQ_API void UnregisterServer(const std::string& libraryPath);

}  // namespace kq::com

namespace kq::com {
// Records a failure that escaped a server's entry point (see LastServerError).
KQ_API HResult RecordServerFailure(std::exception_ptr failure) noexcept;

// Runs an entry point's body so that no exception leaves the C boundary.
template <class Body>
HResult GuardEntryPoint(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return RecordServerFailure(std::current_exception());
  }
}
}  // namespace kq::com

// Defines the four exported entry points of an in-process server. `describe` names a
// function of the deliverable returning its kq::com::ServerDescription (or a
// std::vector of them for several classes); use once, at namespace scope, in one source
// file of the deliverable.
#define KQ_IN_PROCESS_SERVER(describe)                                                        \
  namespace {                                                                                 \
  ::kq::com::InProcessServer& KqInProcessServer() {                                           \
    /* never destroyed: objects may outlive the static objects of the process */              \
    static auto* server = new ::kq::com::InProcessServer(                                     \
        describe(), reinterpret_cast<const void*>(&KqInProcessServer));                       \
    return *server;                                                                           \
  }                                                                                           \
  }                                                                                           \
  extern "C" KQ_API ::kq::com::HResult DllRegisterServer() {                                  \
    return ::kq::com::GuardEntryPoint([] { return KqInProcessServer().Register(); });         \
  }                                                                                           \
  extern "C" KQ_API ::kq::com::HResult DllUnregisterServer() {                                \
    return ::kq::com::GuardEntryPoint([] { return KqInProcessServer().Unregister(); });       \
  }                                                                                           \
  extern "C" KQ_API ::kq::com::HResult DllGetClassObject(const ::kq::Guid* clsid,             \
                                                         const ::kq::Guid* iid, void** out) { \
    return ::kq::com::GuardEntryPoint(                                                        \
        [&] { return KqInProcessServer().GetClassObject(clsid, iid, out); });                 \
  }                                                                                           \
  extern "C" KQ_API ::kq::com::HResult DllCanUnloadNow() {                                    \
    return ::kq::com::GuardEntryPoint([] { return KqInProcessServer().CanUnloadNow(); });     \
  }
