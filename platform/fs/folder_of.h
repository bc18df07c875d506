#pragma once
#include <string>

namespace kq::fs {

// The folder part of a path, "." when there is none; "/" stays "/".
inline std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace kq::fs
