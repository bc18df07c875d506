/*
 * Opens the folder itself read-only and takes an exclusive flock on that descriptor, which the
 * object keeps until its destructor closes it.
 */
#include "platform/fs/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/basic/runtime_error.h"

namespace kq::fs {

FolderLock::FolderLock(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR)
      throw RuntimeError(ErrorNumber::kPathNotFound, "Path not found: " + folder);
    throw RuntimeError(ErrorNumber::kPathFileAccess,
                       "Path/File access error: cannot open " + folder + ": " + std::strerror(err));
  }
  // A signal can interrupt the wait with EINTR, so the call is repeated.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // Saved before close, which may overwrite errno; the descriptor is closed here because a
    // constructor that throws never runs the destructor.
    const int err = errno;
    ::close(fd_);
    throw RuntimeError(ErrorNumber::kPathFileAccess,
                       "Path/File access error: cannot lock " + folder + ": " + std::strerror(err));
  }
}

FolderLock::~FolderLock() { ::close(fd_); }  // closing releases the lock

}  // namespace kq::fs
