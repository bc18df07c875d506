/*
 * Opens shared libraries and looks up symbols in them, turning loader failures into raised errors.
 * The handle map is shared by the whole process, and one mutex stays held from the lookup through
 * dlopen, so two threads asking for the same path cannot both load it.
 */
#include "platform/com/library_cache.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/com/cant_create_object.h"

namespace kq::com {

namespace {
std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, void*>& Cache() {
  static auto* cache = new std::map<std::string, void*>;  // outlives every static object
  return *cache;
}
}  // namespace

void* LoadServerLibrary(const std::string& path) {
  std::lock_guard lock(CacheMutex());
  auto it = Cache().find(path);
  if (it != Cache().end()) return it->second;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    RaiseCantCreate("cannot load " + path + ": " + (why ? why : "unknown reason"));
  }
  // Only successful loads are stored, so a failed path is tried afresh next time.
  Cache().emplace(path, handle);
  return handle;
}

void* ServerEntryPoint(void* library, const std::string& path, const char* symbol) {
  dlerror();
  void* address = dlsym(library, symbol);
  if (!address) RaiseCantCreate(path + " has no " + symbol);
  return address;
}

}  // namespace kq::com
