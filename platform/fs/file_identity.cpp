/*
 * Derives a file's identity from its stat data, by path or from an open descriptor, and returns a
 * file's bytes only if that identity holds across the read. The read checks the descriptor rather
 * than the path, so a rename over the path midway cannot pair one file's identity with another's
 * content.
 */
#include "platform/fs/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kq::fs {
namespace {

int64_t Nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::optional<FileIdentity> IdentityIn(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<uint64_t>(st.st_size), Nanos(st.st_mtim), Nanos(st.st_ctim)};
}

std::optional<FileIdentity> IdentityOfOpen(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return IdentityIn(st);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityIn(st);
}

std::optional<std::string> ReadFileIfUnchanged(const std::string& path, const FileIdentity& identity) {
  // Not through a link, and never blocking on what is no ordinary file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> content;
  if (IdentityOfOpen(fd) == identity) {
    content.emplace(identity.size, '\0');
    size_t done = 0;
    while (done < content->size()) {
      const ssize_t n = ::read(fd, content->data() + done, content->size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A 0 here means the file was cut short; done then stays below the size and the content is
      // dropped.
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    char more;
    // Reading one byte past the expected size must give 0, which rules out growth; the second
    // identity check catches a rewrite to the same length.
    if (done != content->size() || ::read(fd, &more, 1) != 0 || IdentityOfOpen(fd) != identity)
      content.reset();
  }
  ::close(fd);
  return content;
}

}  // namespace kq::fs
