#pragma once
#include <string>

#include "platform/basic/api.h"

namespace kq::fs {

// The runtime's number for a failed file operation's system error: 76 Path not found
// (a missing folder), 70 Permission denied (no right, a read-only file system, a folder in
// the file's place), 61 Disk full (no space, quota or file size limit reached), 75
// Path/File access error for everything else.
KQ_API int FileErrorNumber(int error);

// Raises RuntimeError with FileErrorNumber(error) and a description that names the path
// and the system's reason: "Disk full: /out/a.xls (No space left on device)".
[[noreturn]] KQ_API void RaiseFileError(int error, const std::string& path);

}  // namespace kq::fs
