#include "platform/fs/held_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/fs/file_error.h"
#include "platform/fs/folder_of.h"

namespace kq::fs {
namespace {

constexpr const char* kMark = ".tmp-";
constexpr size_t kLongestTargetName = 200;  // room for the dot and the suffix within 255 bytes
constexpr const char* kLongNameStem = "kq";

std::string RandomLetters() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string letters;
  for (int i = 0; i < 8; ++i) letters += kLetters[random() % (sizeof kLetters - 1)];
  return letters;
}

// The file is made nameless and locked first, then given its name, so that no other process
// ever sees it unlocked. File systems without nameless files get it named at once and locked
// a moment later.
int CreateLocked(const std::string& folder, const std::string& name, int& error) {
  const int nameless = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (nameless >= 0) {
    if (::flock(nameless, LOCK_EX | LOCK_NB) == 0) {
      const std::string self = "/proc/self/fd/" + std::to_string(nameless);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return nameless;
    }
    error = errno;
    ::close(nameless);
    if (error != ENOENT && error != EXDEV && error != EPERM) return -1;  // ENOENT: no /proc
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

}  // namespace

HeldTemporary::HeldTemporary(const std::string& target, const std::string& shownPath) {
  const std::string& shown = shownPath.empty() ? target : shownPath;
  const size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string folder = FolderOf(target);
  const std::string stem =
      "." + (base.size() > kLongestTargetName ? std::string(kLongNameStem) : base) + kMark;
  const std::string prefix = slash == std::string::npos ? stem : target.substr(0, slash + 1) + stem;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + RandomLetters();
    int error = 0;
    const int fd = CreateLocked(folder, name, error);
    if (fd >= 0) {
      path_ = std::move(name);
      fd_ = fd;
      return;
    }
    if (error != EEXIST) RaiseFileError(error, shown);
  }
  RaiseFileError(EEXIST, shown);
}

HeldTemporary::~HeldTemporary() {
  if (!kept_) ::unlink(path_.c_str());
  ::close(fd_);  // closing releases the lock
}

void RemoveAbandonedTemporaries(const std::string& folder, const std::string& targetPrefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string start = "." + targetPrefix;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, start.size(), start) != 0) continue;
    const size_t mark = name.rfind(kMark);
    if (mark == std::string::npos || mark < 1 || name.size() != mark + 5 + 8) continue;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // Held by nobody: whoever made it has gone. Removed while locked, so that no holder can
    // come between.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace kq::fs
