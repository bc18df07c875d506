#pragma once
#include <cstddef>
#include <streambuf>
#include <string>

namespace kq::host {

// The longest script line a run reads; a longer one (or a file without line ends, such as
// /dev/zero) ends the run instead of filling the memory.
inline constexpr size_t kLongestScriptLine = 64 * 1024;

// A script read from a file or a descriptor. Unlike a file stream it tells a failed read
// from the end: a read error raises std::system_error naming the script (ReadScriptLine lets
// it through).
class ScriptSource : public std::streambuf {
 public:
  // Opens `path`; raises std::runtime_error naming it and the reason when it cannot be
  // opened or is not a file one can read lines from (a folder).
  explicit ScriptSource(const std::string& path);
  // Standard input or another descriptor that stays open, shown as `name`.
  ScriptSource(int fd, std::string name);
  ~ScriptSource() override;
  ScriptSource(const ScriptSource&) = delete;
  ScriptSource& operator=(const ScriptSource&) = delete;

 protected:
  int_type underflow() override;

 private:
  int fd_;
  bool owned_;
  std::string name_;
  char buffer_[4096];
};

// Reads one line of `in` without its line end into `line`, as std::getline does, but of
// at most `longest` bytes. Returns false at the end; raises std::length_error when the line
// is longer, and lets a read error of the stream's buffer through.
bool ReadScriptLine(std::istream& in, std::string& line, size_t longest = kLongestScriptLine);

}  // namespace kq::host
