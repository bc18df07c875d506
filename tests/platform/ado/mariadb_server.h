#pragma once
// A private MariaDB server for tests: a fresh data folder made by mariadb-install-db under
// the build's temporary folder, a mariadbd on a Unix socket only (no network), stopped by its
// process id. Table names ignore letter case (lower_case_table_names=1), as the host's
// server must for the plug-ins' queries. Set-up statements go through the server's own
// command-line client, so the code under test only ever reads what another program wrote.
// Free of the test framework, so that benchmarks use it too: failures are exceptions.
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_paths.h"

namespace kq::testing {

class MariaDbServer {
 public:
  // Why a server cannot be had here, or nothing when one can.
  static std::optional<std::string> Unavailable() {
#ifndef KQ_HAVE_MARIADB
    return std::string("this build has no MariaDB provider (libmariadb-dev was missing when it "
                       "was configured; scripts/bootstrap build installs it)");
#else
    for (const char* program : {"mariadbd", "mariadb-install-db", "mariadb"})
      if (Find(program).empty())
        return std::string("the MariaDB server is not installed (no ") + program +
               "; scripts/bootstrap test installs mariadb-server)";
    return std::nullopt;
#endif
  }

  // Starts a server; throws std::runtime_error with the server's log when it cannot.
  MariaDbServer() {
    folder_ = MakeFolder();
    const std::string data = (folder_ / "data").string();
    // A temporary folder of its own: servers bootstrapping at once in a shared /tmp take each
    // other's temporary tables and fail.
    const std::string tmp = (folder_ / "tmp").string();
    std::filesystem::create_directory(tmp);
    std::vector<std::string> install = {Find("mariadb-install-db"), "--no-defaults",
                                        "--datadir=" + data, "--tmpdir=" + tmp, "--skip-test-db",
                                        "--auth-root-authentication-method=socket",
                                        "--lower-case-table-names=1"};
    if (::geteuid() == 0) install.push_back("--user=root");
    if (Run(install, folder_ / "install.log") != 0)
      Fail("mariadb-install-db failed:\n" + Read(folder_ / "install.log"));
    std::vector<std::string> server = {Find("mariadbd"),
                                       "--no-defaults",
                                       "--datadir=" + data,
                                       "--tmpdir=" + tmp,
                                       "--socket=" + socket(),
                                       "--skip-networking",
                                       "--pid-file=" + (folder_ / "mariadbd.pid").string(),
                                       "--log-error=" + (folder_ / "error.log").string(),
                                       "--innodb-buffer-pool-size=32M",
                                       "--lower-case-table-names=1",
                                       "--skip-log-bin"};
    if (::geteuid() == 0) server.push_back("--user=root");
    pid_ = Spawn(server);
    if (!WaitUntilListening()) {
      Stop();
      Fail("mariadbd did not start:\n" + Read(folder_ / "error.log"));
    }
  }

  ~MariaDbServer() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  MariaDbServer(const MariaDbServer&) = delete;
  MariaDbServer& operator=(const MariaDbServer&) = delete;

  pid_t pid() const { return pid_; }
  std::string socket() const { return (folder_ / "mariadbd.sock").string(); }
  const std::filesystem::path& folder() const { return folder_; }

  // Runs `sql` as the server's root (over the socket, as the operating system's user) with
  // the server's own client; throws std::runtime_error with the client's message when it
  // fails. Returns what the client printed (tab-separated, no column names).
  std::string Admin(const std::string& sql, const std::string& database = "") const {
    const std::filesystem::path input = folder_ / "admin.sql";
    const std::filesystem::path output = folder_ / "admin.out";
    { std::ofstream(input) << sql; }
    std::vector<std::string> client = {Find("mariadb"), "--no-defaults", "--socket=" + socket(),
                                       "--user=root", "--batch", "--skip-column-names"};
    if (!database.empty()) client.push_back("--database=" + database);
    const int status = Run(client, output, input);
    const std::string printed = Read(output);
    if (status != 0)
      throw std::runtime_error("the mariadb client failed on:\n" + sql + "\n" + printed);
    return printed;
  }

  // "Provider=MariaDB;Socket=...;Database=...;User ID=...;Password=..." (no password entry
  // when `password` is empty).
  std::string ConnectionString(const std::string& database, const std::string& user,
                               const std::string& password) const {
    std::string text = "Provider=MariaDB;Socket=" + socket() + ";Database=" + database +
                       ";User ID=" + user;
    if (password.empty()) return text;
    std::string quoted;
    for (char c : password) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return text + ";Password=\"" + quoted + "\"";
  }

  // Pauses the server (SIGSTOP) and returns once the system shows it stopped; Resume or
  // Stop continues it.
  bool Pause() const {
    if (pid_ <= 0 || ::kill(pid_, SIGSTOP) != 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
      std::string line;
      std::getline(stat, line);
      const size_t close = line.rfind(')');
      if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T')
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Resume() const {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }

  // Ends the server by its process id and waits for it: SIGTERM, then SIGKILL after 30 s.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);  // a paused server cannot shut down
    ::kill(pid_, SIGTERM);
    if (!WaitFor(pid_, std::chrono::seconds(30))) {
      ::kill(pid_, SIGKILL);
      WaitFor(pid_, std::chrono::seconds(30));
    }
    pid_ = 0;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    throw std::runtime_error(why);
  }

  static std::string Find(const std::string& program) {
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    path += ":/usr/sbin:/usr/bin:/sbin:/bin";
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');)
      if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
        return dir + "/" + program;
    return "";
  }

  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A folder under the build's, unless the socket's path would be too long for a Unix
  // socket there.
  static std::filesystem::path MakeFolder() {
    std::filesystem::path base = std::filesystem::path(kq::test::BinDir()).parent_path() / "tmp";
    if (base.string().size() > 60) base = std::filesystem::temp_directory_path();
    std::filesystem::create_directories(base);
    std::string pattern = (base / "kq_mariadb_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + base.string());
    return pattern;
  }

  static pid_t Spawn(const std::vector<std::string>& argv,
                     const std::filesystem::path& output = "/dev/null",
                     const std::filesystem::path& input = "/dev/null") {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
      // A test that dies takes its server with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      if (!std::freopen(input.c_str(), "r", stdin) || !std::freopen(output.c_str(), "w", stdout) ||
          !std::freopen(output.c_str(), "a", stderr))
        ::_exit(127);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    return child;
  }

  static int Run(const std::vector<std::string>& argv, const std::filesystem::path& output,
                 const std::filesystem::path& input = "/dev/null") {
    const pid_t child = Spawn(argv, output, input);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static bool WaitFor(pid_t pid, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid || done < 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  bool WaitUntilListening() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // it ended, and its id is free again
        pid_ = 0;
        return false;
      }
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket().c_str());
      const bool connected =
          ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (connected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::filesystem::path folder_;
  pid_t pid_ = 0;
};

// The one server of a test binary, started with `setup` by the first caller and shared by the
// rest; null, with `why` set, when it could not be started.
inline MariaDbServer* SharedMariaDbServer(const char* setup, std::string& why) {
  static std::string failure;
  static std::unique_ptr<MariaDbServer> server = [setup]() -> std::unique_ptr<MariaDbServer> {
    try {
      auto s = std::make_unique<MariaDbServer>();
      s->Admin(setup);
      return s;
    } catch (const std::exception& e) {
      failure = e.what();
      return nullptr;
    }
  }();
  why = failure;
  return server.get();
}

}  // namespace kq::testing
