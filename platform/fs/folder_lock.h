#pragma once
#include <string>

#include "platform/basic/api.h"

namespace kq::fs {

// An exclusive lock of a folder, held from construction to destruction, for a
// read-change-write of a file in it that other processes also change. The folder, not the
// file, is locked: the file is replaced by every write. Waits for the lock; raises 76 when
// the folder is missing and 75 when it cannot be opened or locked, naming it and the reason.
class KQ_API FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace kq::fs
