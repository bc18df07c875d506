#pragma once
#include <memory>
#include <string>

#include "platform/basic/api.h"

namespace kq::fs {

// An exclusive lock named by a file, for work that spans several files which no two
// processes may do at once. The file is made when missing (a link there is refused) and
// stays: it is only a name. Held while a handle lives.
class KQ_API NamedLock {
 public:
  // Waits for the lock of `path`, or shares it when this process holds it already (a
  // second wait would never end). Raises RuntimeError through RaiseFileError naming `path`
  // when the file cannot be made, opened or locked.
  static std::shared_ptr<NamedLock> Acquire(const std::string& path);

  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

 private:
  explicit NamedLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace kq::fs
