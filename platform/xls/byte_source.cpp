/*
 * Serves byte ranges from memory or from a file descriptor that stays open for the object's
 * lifetime. Both Read functions rely on the caller keeping within size(), which for a file is
 * fixed at opening.
 */
#include "platform/xls/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kq::xls {

void MemorySource::Read(uint64_t offset, std::span<uint8_t> out) const {
  std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

FileSource::FileSource(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path);
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    // Saved first because close may overwrite errno.
    int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), path);
  }
  size_ = uint64_t(st.st_size);
}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

void FileSource::Read(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    // pread may deliver less than asked: after 1000 of 4096 bytes the next round asks for 3096,
    // 1000 bytes further on.
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A file that shrinks while it is read ends early: that is an I/O failure too.
    if (n <= 0) throw std::system_error(n < 0 ? errno : EIO, std::generic_category(), path_);
    done += size_t(n);
  }
}

}  // namespace kq::xls
