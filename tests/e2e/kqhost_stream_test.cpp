// Event lines of `kqhost run` reach a pipe as they happen: a reader sees the first status
// while the host still waits for the rest of its script. The script comes through a named
// pipe: read from standard input, the C++ streams would flush the output before each read
// and hide a host that keeps its lines until exit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/fs/file_identity.h"
#include "tests/e2e/installation_test.h"

namespace kq::host {
namespace {

// The host with its script written into a named pipe and its standard output read from a
// pipe.
class PipedHost {
 public:
  PipedHost(const std::vector<std::string>& argv, const std::string& fifo) {
    int out[2];
    if (mkfifo(fifo.c_str(), 0600) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      for (int fd : {out[0], out[1]}) close(fd);
      std::vector<char*> raw;
      for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
      raw.push_back(nullptr);
      execv(raw[0], raw.data());
      _exit(127);
    }
    close(out[1]);
    output_ = out[0];
    // The write end opens once the host has opened its end to read the script; a host that
    // never does is given a minute.
    for (int tries = 0; tries < 600 && script_ < 0; ++tries) {
      script_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (script_ < 0) usleep(100 * 1000);
    }
    if (script_ >= 0) fcntl(script_, F_SETFL, fcntl(script_, F_GETFL) & ~O_NONBLOCK);
  }
  ~PipedHost() {
    EndScript();
    if (output_ >= 0) close(output_);
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0 && script_ >= 0; }
  void Write(const std::string& text) { ASSERT_EQ(write(script_, text.data(), text.size()), ssize_t(text.size())); }
  void EndScript() {
    if (script_ >= 0) close(script_);
    script_ = -1;
  }
  // Reads until a line starting with `prefix` has arrived after the line the last call
  // waited for, waiting at most `seconds` for each piece; returns all that was read, empty
  // when the line did not come.
  std::string ReadUntilLine(const std::string& prefix, int seconds) {
    for (;;) {
      for (size_t at = seen_; (at = read_.find(prefix, at)) != std::string::npos; ++at) {
        const size_t end = read_.find('\n', at);
        if ((at == 0 || read_[at - 1] == '\n') && end != std::string::npos) {
          seen_ = end + 1;
          return read_;
        }
      }
      pollfd p{output_, POLLIN, 0};
      if (poll(&p, 1, seconds * 1000) <= 0) return {};
      char buffer[4096];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) return {};
      read_.append(buffer, static_cast<size_t>(n));
    }
  }
  bool Running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }
  // The rest of the output and the exit status.
  int Finish(std::string& rest) {
    EndScript();
    char buffer[4096];
    for (ssize_t n; (n = read(output_, buffer, sizeof buffer)) > 0;) rest.append(buffer, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int script_ = -1;
  int output_ = -1;
  std::string read_;
  size_t seen_ = 0;  // where the line the last ReadUntilLine waited for ends
};

using KqhostStreamTest = e2e::InstallationTest;

TEST_F(KqhostStreamTest, APipeReceivesTheFirstStatusBeforeTheExportEnds) {
  const std::string fifo = (dir_ / "script.fifo").string();
  PipedHost host({Kqhost(), "run", dir_.string(), fifo}, fifo);
  ASSERT_TRUE(host.Started());
  host.Write("showa monthsheet user=admin title=考勤月报表 table=AttenResult date=2024-01-01\nnode Root.0\n");
  // The host waits for more script: had it kept its output until exit, nothing would come.
  const std::string first = host.ReadUntilLine("status: ", 60);
  ASSERT_NE(first.find("status: 在职人员 人数："), std::string::npos) << first;
  EXPECT_TRUE(host.Running());
  EXPECT_EQ(first.find("saved:"), std::string::npos) << first;
  host.Write("confirm\nclose\n");
  std::string rest;
  EXPECT_EQ(host.Finish(rest), 0) << rest;
  EXPECT_NE(rest.find("status: 考勤月报表输出成功！"), std::string::npos) << rest;
  EXPECT_NE(rest.find("saved: "), std::string::npos) << rest;
}

// The export saves its report; the user's save right after finds the file holding it and
// leaves it as the export wrote it, but writes it again once it was deleted or replaced.
TEST_F(KqhostStreamTest, TheUsersSaveWritesNoReportTheExportHasJustSaved) {
  const std::string fifo = (dir_ / "script.fifo").string();
  PipedHost host({Kqhost(), "run", dir_.string(), fifo}, fifo);
  ASSERT_TRUE(host.Started());
  host.Write("showa monthsheet user=admin title=考勤月报表 table=AttenResult date=2024-01-01\nnode Root.0\n"
             "confirm\nclose\n");
  const std::string exported = host.ReadUntilLine("handed-over: ", 120);
  const size_t at = exported.find("handed-over: ");
  ASSERT_NE(at, std::string::npos) << exported;
  const std::string report = exported.substr(at + 13, exported.find('\n', at) - at - 13);
  const std::optional<fs::FileIdentity> saved = fs::IdentityOf(report);
  ASSERT_TRUE(saved) << report;

  host.Write("save\n");
  ASSERT_NE(host.ReadUntilLine("saved: " + report, 60), "");
  EXPECT_EQ(fs::IdentityOf(report), saved);

  std::filesystem::remove(report);
  host.Write("save\n");
  ASSERT_NE(host.ReadUntilLine("saved: " + report, 60), "");
  const std::optional<fs::FileIdentity> rewritten = fs::IdentityOf(report);
  ASSERT_TRUE(rewritten);

  std::string rest;
  EXPECT_EQ(host.Finish(rest), 0) << rest;
  EXPECT_EQ(rest, "");  // the end of the run found nothing left to save
  EXPECT_EQ(fs::IdentityOf(report), rewritten);
  const Result read = xls::testing::RunCommand("/usr/bin/python3 -c \"import xlrd,sys; "
                                               "print(xlrd.open_workbook(sys.argv[1]).nsheets)\" " +
                                               xls::testing::Quote(report));
  EXPECT_EQ(read.status, 0) << read.output;
}

}  // namespace
}  // namespace kq::host
