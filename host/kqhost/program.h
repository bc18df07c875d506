#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace kq::host {

// The program's path on PATH, or empty.
std::string FindProgram(const std::string& name);

// Runs a program with these arguments (no shell between), its output discarded; returns its
// exit status, or -1 when it could not be started or did not end by itself. With `wait`
// false it is left running and 0 is returned once it started.
int RunProgram(const std::vector<std::string>& argv, bool wait = true);

// A private folder under the temporary folder ($TMPDIR, else /tmp), named PREFIX-XXXXXX,
// removed with everything in it at the end of its scope. Throws std::runtime_error when it
// cannot be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// LibreOffice's program (soffice, else libreoffice) on PATH, or empty.
std::string FindOffice();

}  // namespace kq::host
