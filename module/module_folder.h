#pragma once
#include <string>

namespace kq::common {

// The folder of the file this code was loaded from (the deliverable's library, or the
// program it is linked into), without a trailing "/".
std::string ModuleFolder();

// The host's settings file, "..\system\public.sys" beside the module's folder, with "/"
// as the separator: "<folder>/../system/public.sys".
std::string SettingsFilePath();

}  // namespace kq::common
