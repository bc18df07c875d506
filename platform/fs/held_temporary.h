#pragma once
#include <string>

#include "platform/basic/api.h"

namespace kq::fs {

// A new, empty, hidden file beside a target, named "." + the target's name + ".tmp-" and
// eight random letters (".kq.tmp-..." for a very long name), created with 0666 less the
// umask and held locked for as long as this object lives. The lock tells every other
// process that the file is in use: RemoveAbandonedTemporaries takes only files whose holder
// has gone, however it ended (a kill included, since the system drops the lock). The file is
// removed when the object dies, unless Keep was called.
class KQ_API HeldTemporary {
 public:
  // Raises RuntimeError through RaiseFileError naming `shownPath` (the target when empty).
  explicit HeldTemporary(const std::string& target, const std::string& shownPath = {});
  ~HeldTemporary();
  HeldTemporary(const HeldTemporary&) = delete;
  HeldTemporary& operator=(const HeldTemporary&) = delete;

  const std::string& Path() const { return path_; }
  int Fd() const { return fd_; }  // open for writing
  // The file has been given another name (or is to stay): it is no longer removed, and the
  // lock goes when the object dies.
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

// Removes the hidden temporaries in `folder` whose target names begin with `targetPrefix`
// (all of them when it is empty) and that no living process holds: what a killed or failed
// run left behind. Failures are ignored one by one; a file held by a running process stays.
KQ_API void RemoveAbandonedTemporaries(const std::string& folder, const std::string& targetPrefix);

}  // namespace kq::fs
