#include "platform/fs/atomic_write.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_error.h"
#include "platform/fs/folder_of.h"
#include "platform/fs/held_temporary.h"

namespace kq::fs {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a write to `path` lands: the file at the end of its chain of symbolic links.
std::string FinalTarget(const std::string& path) {
  std::string current = path;
  for (int i = 0; i < kMostLinksFollowed; ++i) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) RaiseFileError(errno, path);
    link.resize(static_cast<size_t>(n));
    if (link.empty()) RaiseFileError(ENOENT, path);
    if (link.front() != '/') link = FolderOf(current) + "/" + link;
    current = link;
  }
  RaiseFileError(ELOOP, path);
}

void WriteAll(int fd, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseFileError(errno, path);
    if (n == 0) RaiseFileError(EIO, path);
    content.remove_prefix(static_cast<size_t>(n));
  }
}

// How the finished file is moved in.
enum class MoveIn { kReplacing, kOnlyWhereNone };

// Writes through `fill`, which gets the temporary file open for writing and its name, and
// moves the result in; false when kOnlyWhereNone found a file there.
bool Write(const std::string& path, int mode, AtLink atLink, MoveIn moveIn,
           const std::function<void(int fd, const std::string& temporary)>& fill) {
  const std::string target = atLink == AtLink::kFollow ? FinalTarget(path) : path;
  // Leftovers of earlier writes of this file whose writers have gone.
  RemoveAbandonedTemporaries(FolderOf(target), BaseName(target));
  if (mode < 0) {
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      mode = static_cast<int>(st.st_mode & 07777);
  }
  HeldTemporary temporary(target, path);
  const int fd = temporary.Fd();
  if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) RaiseFileError(errno, path);
  fill(fd, temporary.Path());
  if (::fsync(fd) != 0) RaiseFileError(errno, path);
  // Moved in while still held, so that no cleaner takes it for abandoned meanwhile.
  if (moveIn == MoveIn::kReplacing) {
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) RaiseFileError(errno, path);
    temporary.Keep();
  } else {
    // A link fails where a file exists, so a file another process moved in first stays.
    const bool linked = ::link(temporary.Path().c_str(), target.c_str()) == 0;
    if (!linked && errno != EEXIST) RaiseFileError(errno, path);
    if (!linked) return false;
  }
  // Makes the rename itself durable; the file is already whole either way.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content, AtLink atLink) {
  Write(path, -1, atLink, MoveIn::kReplacing,
        [&](int fd, const std::string&) { WriteAll(fd, content, path); });
}

void WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces,
                         AtLink atLink) {
  Write(path, -1, atLink, MoveIn::kReplacing, [&](int fd, const std::string&) {
    for (std::string_view piece : pieces) WriteAll(fd, piece, path);
  });
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const std::string& temporary)>& write,
                         int mode, AtLink atLink) {
  Write(path, mode, atLink, MoveIn::kReplacing,
        [&](int, const std::string& temporary) { write(temporary); });
}

bool CreateFileAtomically(const std::string& path,
                          const std::function<void(const std::string& temporary)>& write) {
  return Write(path, -1, AtLink::kFollow, MoveIn::kOnlyWhereNone,
               [&](int, const std::string& temporary) { write(temporary); });
}

}  // namespace kq::fs
