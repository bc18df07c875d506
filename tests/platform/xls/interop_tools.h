#pragma once
// Running the independent programs the tests check our files against.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace kq::xls::testing {

struct CommandResult {
  int status = -1;  // the exit status; -1 when the command did not exit normally
  std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) result.output.append(buf, n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The whole file, bytes as they are; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Debian's Python, which has xlrd and xlwt; another python3 may come first on PATH.
inline const char* kPython = "/usr/bin/python3";

inline std::string FixturePath(const std::string& name) {
  return kq::test::SourceDir() + "/tests/platform/xls/fixtures/" + name;
}

// A fresh folder under the build's temporary area.
inline std::filesystem::path TempFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("kq_xls_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Converts files with LibreOffice headless into `outDir`; `filter` e.g. "csv", "xls".
// One soffice start for all inputs, with a private profile.
inline CommandResult SofficeConvert(const std::vector<std::string>& inputs, const std::string& filter,
                                    const std::filesystem::path& outDir) {
  std::string cmd = "soffice -env:UserInstallation=file://" + (outDir / "profile").string() +
                    " --headless --norestore --convert-to " + Quote(filter) + " --outdir " +
                    Quote(outDir.string());
  for (const auto& in : inputs) cmd += " " + Quote(in);
  return RunCommand("timeout 180 " + cmd);
}

}  // namespace kq::xls::testing
