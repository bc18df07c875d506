/*
 * Asks the dynamic loader which file holds this very function, cuts that path at its last slash,
 * and builds the settings path on the result.
 */
#include "module/module_folder.h"

#include <dlfcn.h>

#include "platform/basic/runtime_error.h"

namespace kq::common {

std::string ModuleFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ModuleFolder), &info) == 0 || !info.dli_fname)
    throw RuntimeError(ErrorNumber::kPathNotFound, "Path not found: the plug-in's own folder");
  std::string file = info.dli_fname;
  const auto slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  // A file directly under the root gives an empty folder, so appending "/..." still makes an
  // absolute path.
  if (slash == 0) return "";
  return file.substr(0, slash);
}

std::string SettingsFilePath() { return ModuleFolder() + "/../system/public.sys"; }

}  // namespace kq::common
