/*
 * Carries out file operations with POSIX calls and turns their failures into RuntimeError numbers.
 * Most operations check the paths first, in an order that decides which number a caller gets, then
 * make the system call and sort out errno, as the file system may change in between. Listing and
 * the existence tests look through symbolic links, while renaming and deleting act on the link
 * itself. Copies go through WriteFileAtomically or into a held temporary file.
 */
#include "platform/fs/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/fs/atomic_write.h"
#include "platform/fs/file_error.h"
#include "platform/fs/folder_of.h"
#include "platform/fs/held_temporary.h"

namespace kq::fs {

namespace {

[[noreturn]] void Fail(int32_t number, const std::string& path) {
  throw RuntimeError(number, StandardDescription(number) + ": " + path);
}

bool StatOf(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

bool LStatExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Glob matching on characters with backtracking over the last "*".
bool Match(const std::vector<std::string_view>& name, const std::vector<std::string_view>& pat) {
  // `star` is the last "*" seen and `resume` the name index where its run currently ends. On a
  // mismatch the run grows by one and matching restarts behind the star. "aab" against "*ab": the
  // first "a" matches, "b" fails on the second "a", so p returns to 1 and n to 1, and "ab" then
  // matches to the end.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // Tested before the plain comparison, so that a "*" in the pattern stays a wildcard even where
    // the name itself holds a "*".
    if (p < pat.size() && pat[p] == "*") {
      star = p++;
      resume = n;
    } else if (p < pat.size() && (pat[p] == "?" || EqualsIgnoringAsciiCase(pat[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == "*") ++p;
  return p == pat.size();
}

// Owns one descriptor and closes it on every way out, exceptions included. Moving leaves -1
// behind, so the descriptor is closed once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports whether everything written reached the file.
  bool Close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor does not close the number again, even when close
    // fails.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Repeats after short writes and interrupts. On false, errno is still that of the failed write,
// and the caller raises from it.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  return Match(SplitCharacters(name), SplitCharacters(pattern));
}

std::vector<std::string> ListFiles(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  const std::string given = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  const std::string last = given.empty() ? std::string(1, '*') : given;
  std::vector<std::string> names;
  if (pattern.empty()) return names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !MatchesPattern(name, last)) continue;
    struct stat st;
    const std::string full = folder == "." ? name : folder + name;
    // Follows links, so a link to an ordinary file is listed and a dangling one is not.
    if (StatOf(full, st) && S_ISREG(st.st_mode)) names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void Rename(const std::string& from, const std::string& to) {
  // Both existence checks use lstat, so a dangling link can be renamed, and one at `to` blocks the
  // rename.
  if (!LStatExists(from)) Fail(ErrorNumber::kFileNotFound, from);
  if (LStatExists(to)) Fail(ErrorNumber::kFileExists, to);
  if (!IsFolder(FolderOf(to))) Fail(ErrorNumber::kPathNotFound, to);
  // RENAME_NOREPLACE keeps a file that appears at `to` meanwhile.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EINVAL || errno == ENOSYS) {
    // File systems without RENAME_NOREPLACE: a hard link fails rather than replace.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return;
    }
  }
  // errno is from the call that failed last: link when the fallback was tried, otherwise
  // renameat2. A file that appeared at `to` after the check above therefore still gives 58.
  switch (errno) {
    case EEXIST: Fail(ErrorNumber::kFileExists, to);
    case ENOENT: Fail(ErrorNumber::kFileNotFound, from);
    default: Fail(ErrorNumber::kPathFileAccess, from + " -> " + to);
  }
}

void Delete(const std::string& path) {
  struct stat st;
  // lstat makes a link to a folder deletable as a link, while a real folder counts as not found.
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) Fail(ErrorNumber::kFileNotFound, path);
  if (::unlink(path.c_str()) == 0) return;
  switch (errno) {
    case ENOENT: Fail(ErrorNumber::kFileNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY: Fail(ErrorNumber::kPermissionDenied, path);
    default: Fail(ErrorNumber::kPathFileAccess, path);
  }
}

void CreateFolder(const std::string& path) {
  if (LStatExists(path)) Fail(ErrorNumber::kPathFileAccess, path);
  // Trimmed for the parent check alone: for "Out/New/" FolderOf is given "Out/New". A lone "/" is
  // kept.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (!IsFolder(FolderOf(trimmed))) Fail(ErrorNumber::kPathNotFound, path);
  if (::mkdir(path.c_str(), 0777) == 0) return;
  if (errno == ENOENT || errno == ENOTDIR) Fail(ErrorNumber::kPathNotFound, path);
  Fail(ErrorNumber::kPathFileAccess, path);
}

namespace {

// The source of a copy, open for reading; 53 when it is not a file.
Fd OpenSource(const std::string& from) {
  struct stat source;
  // Checked before opening, because opening a FIFO for reading would block until a writer comes.
  if (!StatOf(from, source) || !S_ISREG(source.st_mode)) Fail(ErrorNumber::kFileNotFound, from);
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0)
    Fail(errno == EACCES || errno == EPERM ? ErrorNumber::kPermissionDenied
                                           : ErrorNumber::kPathFileAccess,
         from);
  return in;
}

// Copies from the current position of `in` to that of `out` until end of file. Errors name the
// side that failed: `from` for a read, `to` for a write.
void CopyContent(int in, const std::string& from, int out, const std::string& to) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseFileError(errno, from);
    if (n == 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) RaiseFileError(errno, to);
  }
}

}  // namespace

void CopyFile(const std::string& from, const std::string& to) {
  struct stat source;
  if (!StatOf(from, source) || !S_ISREG(source.st_mode)) Fail(ErrorNumber::kFileNotFound, from);
  const std::string folder = FolderOf(to);
  if (!IsFolder(folder)) Fail(ErrorNumber::kPathNotFound, to);
  // The link itself is what a copy replaces, so it is the link that is looked at.
  struct stat target;
  if (::lstat(to.c_str(), &target) == 0 && !S_ISLNK(target.st_mode)) {
    // Device and inode are compared, not paths, so another spelling, a hard link or a `from` that
    // links to `to` is recognised too.
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino)
      Fail(ErrorNumber::kPermissionDenied, to);  // copying a file onto itself would empty it
    // The final rename needs rights on the folder, not on the file, so without this test a
    // write-protected file would be replaced.
    if (S_ISDIR(target.st_mode) || ::access(to.c_str(), W_OK) != 0)
      Fail(ErrorNumber::kPermissionDenied, to);
  }

  const Fd in = OpenSource(from);
  WriteFileAtomically(
      to,
      [&](const std::string& temporary) {
        Fd out(::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (out.get() < 0) RaiseFileError(errno, to);
        CopyContent(in.get(), from, out.get(), to);
        // Closing can report a write error that came late, so it is checked before
        // WriteFileAtomically flushes the file and moves it in.
        if (!out.Close()) RaiseFileError(errno, to);
      },
      -1, AtLink::kReplace);
}

// Writes through the descriptor `to` already holds, from its current position and without
// truncating. It is flushed but neither closed nor moved.
void CopyFile(const std::string& from, HeldTemporary& to, const std::string& shownTo) {
  const Fd in = OpenSource(from);
  CopyContent(in.get(), from, to.Fd(), shownTo);
  if (::fsync(to.Fd()) != 0) RaiseFileError(errno, shownTo);
}

bool Exists(const std::string& path) {
  struct stat st;
  // Follows links, so a dangling link does not exist here, though Rename and CreateFolder treat it
  // as present.
  return StatOf(path, st);
}

bool IsFile(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}

void RequireOrdinaryFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw RuntimeError(ErrorNumber::kFileNotFound, "File not found: " + path);
  // Something is there, so "not found" would mislead; and a FIFO must not be read, it blocks.
  if (S_ISDIR(st.st_mode))
    throw RuntimeError(ErrorNumber::kPathFileAccess, "Path/File access error: " + path + " is a folder, not a file");
  if (!S_ISREG(st.st_mode))
    throw RuntimeError(ErrorNumber::kPathFileAccess,
                       "Path/File access error: " + path + " is not an ordinary file (a FIFO, socket or device)");
}

}  // namespace kq::fs
