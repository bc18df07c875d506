#pragma once
#include <string>

namespace kq::com {

// dlopen(RTLD_NOW | RTLD_LOCAL) once per process and path; the library stays loaded.
// Raises 429 naming the library and the loader's message when it cannot be loaded.
void* LoadServerLibrary(const std::string& path);
// The address of `symbol` in `library`; raises 429 naming both when it is not there.
void* ServerEntryPoint(void* library, const std::string& path, const char* symbol);

}  // namespace kq::com
