/*
 * Maps a system error to one of four runtime error numbers and throws it with the path and the
 * system's reason. The error comes in as an argument, so calls made while building the message
 * cannot change it.
 */
#include "platform/fs/file_error.h"

#include <cerrno>
#include <cstring>

#include "platform/basic/runtime_error.h"

namespace kq::fs {

int FileErrorNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return ErrorNumber::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ErrorNumber::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorNumber::kDiskFull;
    default: return ErrorNumber::kPathFileAccess;
  }
}

void RaiseFileError(int error, const std::string& path) {
  const int number = FileErrorNumber(error);
  throw RuntimeError(number,
                     StandardDescription(number) + ": " + path + " (" + std::strerror(error) + ")");
}

}  // namespace kq::fs
