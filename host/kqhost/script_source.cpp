/*
 * Feeds a script to the run line by line from a raw descriptor. ScriptSource fills its buffer with
 * read and throws when that fails; ReadScriptLine takes bytes straight from the stream's buffer,
 * because the istream's own reading functions would catch the exception and merely set badbit.
 */
#include "host/kqhost/script_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <system_error>

namespace kq::host {

ScriptSource::ScriptSource(const std::string& path) : fd_(-1), owned_(true), name_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0)
    throw std::runtime_error("cannot read the script " + path + ": " + std::strerror(errno));
  // Opening a folder for reading succeeds, so it has to be recognised here. The descriptor is
  // closed by hand, as no destructor runs for a constructor that throws.
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    throw std::runtime_error("cannot read the script " + path + ": it is a folder, not a file");
  }
}

ScriptSource::ScriptSource(int fd, std::string name) : fd_(fd), owned_(false), name_(std::move(name)) {}

ScriptSource::~ScriptSource() {
  if (owned_) ::close(fd_);
}

ScriptSource::int_type ScriptSource::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      setg(buffer_, buffer_, buffer_ + n);
      return traits_type::to_int_type(*gptr());
    }
    if (n == 0) return traits_type::eof();
    if (errno == EINTR) continue;
    throw std::system_error(errno, std::generic_category(), "cannot read the script " + name_);
  }
}

bool ReadScriptLine(std::istream& in, std::string& line, size_t longest) {
  line.clear();
  std::streambuf* source = in.rdbuf();
  // The `true` keeps leading blanks. After a last line without a line feed eofbit is set, so the
  // next call stops here and returns false.
  const std::istream::sentry ok(in, true);
  if (!ok) return false;
  bool any = false;
  for (;;) {
    // A read error of a ScriptSource leaves here as it was raised.
    const std::streambuf::int_type c = source->sbumpc();
    if (c == std::streambuf::traits_type::eof()) {
      in.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    // Checked before appending: exactly `longest` bytes pass, one more throws.
    if (line.size() == longest)
      throw std::length_error("the line is longer than " + std::to_string(longest) + " bytes");
    line += static_cast<char>(c);
  }
}

}  // namespace kq::host
