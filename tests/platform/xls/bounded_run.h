#pragma once
// Runs a piece of work in a child process within a time and memory budget and reports
// how it ended, so that a test can state what reading a crafted file may cost.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace kq::xls::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct BoundedResult {
  bool finished = false;   // the work returned within the time limit
  std::string output;      // what the work returned
  double peakMegabytes = 0;  // the child's peak resident memory beyond what it inherited
  std::string failure;     // how it ended otherwise
};

// `work` runs in a forked child limited to `seconds` of wall-clock time and, where the
// address space can be limited (not under AddressSanitizer, which reserves terabytes of
// shadow memory), to `megabytes` more address space than the parent holds: an
// allocation beyond it fails there as it would on a machine out of memory.
inline BoundedResult RunBounded(const std::function<std::string()>& work, unsigned seconds,
                                size_t megabytes) {
  BoundedResult result;
  int fds[2];
  if (pipe(fds) != 0) {
    result.failure = "no pipe";
    return result;
  }
  auto residentMegabytes = [] {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
  };
  const double inherited = residentMegabytes();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(seconds);
    if (!kAddressSanitizer) {
      long pages = 0, resident = 0;
      if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) pages = 0;
        std::fclose(f);
      }
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(megabytes) << 20);
      setrlimit(RLIMIT_AS, &limit);
    }
    std::string out = work();
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    _exit(0);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) result.output.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.peakMegabytes = usage.ru_maxrss / 1024.0 - inherited;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) result.finished = true;
  else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    result.failure = "took longer than " + std::to_string(seconds) + " s";
  else
    result.failure = "ended with status " + std::to_string(status) + " (out of memory?)";
  return result;
}

}  // namespace kq::xls::testing
