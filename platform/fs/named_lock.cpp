/*
 * Shares one flock per path within the process, through a mutex-guarded map from path to live
 * handle.
 */
#include "platform/fs/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/fs/file_error.h"

namespace kq::fs {
namespace {

std::mutex g_mutex;
// Weak pointers, so that an entry never keeps its lock held.
std::map<std::string, std::weak_ptr<NamedLock>>& Held() {
  static std::map<std::string, std::weak_ptr<NamedLock>> held;
  return held;
}

int Lock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) RaiseFileError(errno, path);
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(fd);
    RaiseFileError(error, path);
  }
  return fd;
}

}  // namespace

std::shared_ptr<NamedLock> NamedLock::Acquire(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (std::shared_ptr<NamedLock> held = Held()[path].lock()) return held;
  std::shared_ptr<NamedLock> lock(new NamedLock(Lock(path)));
  Held()[path] = lock;
  return lock;
}

// Must not take g_mutex: an Acquire on another thread may hold it while waiting in flock for this
// very close.
NamedLock::~NamedLock() { ::close(fd_); }  // closing releases the lock

}  // namespace kq::fs
