#pragma once
// What the file layer's tests share: a private folder per test and the check of a raised
// error's number, description and path.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/basic/runtime_error.h"

namespace kq::fs {

using Names = std::vector<std::string>;

// Runs `statement`, expects RuntimeError `want_number` whose description names `want_path`.
#define EXPECT_FS_ERROR(statement, want_number, want_path)                              \
  do {                                                                                  \
    try {                                                                               \
      statement;                                                                        \
      ADD_FAILURE() << #statement " raised nothing, expected " << (want_number);        \
    } catch (const RuntimeError& e) {                                                   \
      EXPECT_EQ(e.number(), (want_number)) << e.what();                                 \
      EXPECT_NE(e.description().find(want_path), std::string::npos) << e.description(); \
      EXPECT_EQ(e.description().find(StandardDescription(want_number)), 0u) << e.what();\
    }                                                                                   \
  } while (0)

// A fresh temporary folder per test, removed afterwards (immutable marks cleared first).
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kq-fs-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& p : locked_) SetImmutable(p, false);
    for (const std::string& p : read_only_) ::chmod(p.c_str(), 0755);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void MakeFolder(const std::string& name) { ASSERT_EQ(::mkdir(Path(name).c_str(), 0755), 0); }

  // Makes `name` (a file or a folder) unchangeable even for root; false when the file
  // system or our rights do not allow it.
  bool Lock(const std::string& name) {
    if (SetImmutable(Path(name), true)) {
      locked_.push_back(Path(name));
      return true;
    }
    if (geteuid() != 0 && ::chmod(Path(name).c_str(), 0555) == 0) {
      read_only_.push_back(Path(name));
      return true;
    }
    return false;
  }

  std::string dir_;

 private:
  static bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }

  std::vector<std::string> locked_;
  std::vector<std::string> read_only_;
};

// Runs `body` in a child process (for limits and rights that must not stay with the test)
// and returns its exit status; a child killed by a signal gives 100 + the signal.
inline int InChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Every name in `folder`, hidden ones included, sorted.
inline Names FolderListing(const std::string& folder) {
  Names names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kq::fs
