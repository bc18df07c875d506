#include "platform/fs/atomic_write.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/fs/file_error.h"
#include "platform/fs/folder_of.h"

namespace kq::fs {

namespace {

constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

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

// A new, empty, hidden file beside `target`, created with 0666 less the umask; its name
// goes to `temporary`.
int CreateBeside(const std::string& target, const std::string& path, std::string& temporary) {
  const size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // Room for the dot and the suffix within a file name's 255 bytes.
  const std::string stem = "." + (base.size() > 200 ? std::string("kq") : base) + ".tmp-";
  const std::string prefix = slash == std::string::npos ? stem : target.substr(0, slash + 1) + stem;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporary = std::move(name);
      return fd;
    }
    if (errno != EEXIST) RaiseFileError(errno, path);
  }
  RaiseFileError(EEXIST, path);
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
bool Write(const std::string& path, int mode, MoveIn moveIn,
           const std::function<void(int fd, const std::string& temporary)>& fill) {
  const std::string target = FinalTarget(path);
  if (mode < 0) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      mode = static_cast<int>(st.st_mode & 07777);
  }
  std::string temporary;
  int fd = CreateBeside(target, path, temporary);
  try {
    if (mode >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) RaiseFileError(errno, path);
    fill(fd, temporary);
    if (::fsync(fd) != 0) RaiseFileError(errno, path);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) RaiseFileError(errno, path);
    if (moveIn == MoveIn::kReplacing) {
      if (::rename(temporary.c_str(), target.c_str()) != 0) RaiseFileError(errno, path);
    } else {
      // A link fails where a file exists, so a file another process moved in first stays.
      const bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
      if (!linked && errno != EEXIST) RaiseFileError(errno, path);
      ::unlink(temporary.c_str());
      if (!linked) return false;
    }
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw;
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

void WriteFileAtomically(const std::string& path, std::string_view content) {
  Write(path, -1, MoveIn::kReplacing,
        [&](int fd, const std::string&) { WriteAll(fd, content, path); });
}

void WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces) {
  Write(path, -1, MoveIn::kReplacing, [&](int fd, const std::string&) {
    for (std::string_view piece : pieces) WriteAll(fd, piece, path);
  });
}

void WriteFileAtomically(const std::string& path,
                         const std::function<void(const std::string& temporary)>& write,
                         int mode) {
  Write(path, mode, MoveIn::kReplacing,
        [&](int, const std::string& temporary) { write(temporary); });
}

bool CreateFileAtomically(const std::string& path,
                          const std::function<void(const std::string& temporary)>& write) {
  return Write(path, -1, MoveIn::kOnlyWhereNone,
               [&](int, const std::string& temporary) { write(temporary); });
}

}  // namespace kq::fs
