#include "host/kqhost/installation.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/basic/runtime_error.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// `kqhost init` on a disk that fills up while it copies the libraries: it fails with the
// runtime's "Disk full" and leaves no half-copied library behind.
TEST(InstallationTest, AFullDiskLeavesNoTemporaryLibrary) {
  const fs::path dir = fs::temp_directory_path() / ("kq_install_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path build = dir / "build";
  fs::create_directories(build);
  const std::string library(200000, 'L');  // far more than the limit below
  for (const char* name : kPlugInLibraries) std::ofstream(build / name) << library;
  std::ofstream(build / kHostComponentsLibrary) << library;
  const Installation installation{dir / "install"};

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
    std::ostringstream log;
    try {
      InitInstallation(installation, build, DemoOptions{}, "", log);
    } catch (const RuntimeError& e) {
      ::_exit(e.number() == ErrorNumber::kDiskFull ? 0 : 1);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Neither a temporary library nor the folders the failed init made are left.
  EXPECT_FALSE(fs::exists(installation.root));
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"build"});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kq::host
