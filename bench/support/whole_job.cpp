/*
 * Runs a command as a child process, reads its standard output to the end, reaps it and turns the
 * timestamps it printed into seconds after the spawn. BestOf repeats such runs and keeps the
 * smallest time of each phase. Parent and child share no state but the pipe and the monotonic
 * clock, so a mark's time stands in its text and does not depend on when the parent reads it.
 */
#include "whole_job.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace kq::bench {

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void Mark(const char* name) {
  std::printf("mark %s %lld\n", name, static_cast<long long>(MonotonicNanos()));
  std::fflush(stdout);
}

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::optional<JobRun> RunJob(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    std::perror("pipe");
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  // The pointers borrow from `argv`'s strings, and posix_spawn needs the closing null.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int64_t start = MonotonicNanos();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go before the read loop, or read would never report
  // the end of the output.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    std::fprintf(stderr, "cannot start %s\n", argv[0].c_str());
    return std::nullopt;
  }
  // Drained before the wait: a child that fills the pipe blocks until someone reads, and waiting
  // first would hang both.
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const int64_t end = MonotonicNanos();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d): %s\n", argv[0].c_str(), status, text.c_str());
    return std::nullopt;
  }
  JobRun run;
  run.seconds = (end - start) / 1e9;
  // Linux counts ru_maxrss in kilobytes.
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, name;
    long long nanos = 0;
    // A line that does not parse as a mark stays in the output. With the spawn at 5,000,000,000
    // ns, "mark opened 5250000000" becomes 0.25 s.
    if (words >> word >> name >> nanos && word == "mark")
      run.marks.emplace_back(name, (nanos - start) / 1e9);
    else
      run.output += line + "\n";
  }
  return run;
}

std::optional<JobFigures> BestOf(int runs, const std::vector<std::string>& argv,
                                 const std::vector<std::string>& phases,
                                 const std::string& excluded) {
  JobFigures figures;
  figures.whole = 1e99;
  figures.phases.assign(phases.size() + 1, 1e99);
  for (int i = 0; i < runs; ++i) {
    const std::optional<JobRun> run = RunJob(argv);
    if (!run) return std::nullopt;
    if (i == 0) figures.output = run->output;
    double previous = 0, left = 0;
    for (size_t p = 0; p <= phases.size(); ++p) {
      // The extra last phase has no mark and ends at the reaped exit.
      double at = run->seconds;
      if (p < phases.size()) {
        const auto mark = std::find_if(run->marks.begin(), run->marks.end(),
                                       [&](const auto& m) { return m.first == phases[p]; });
        if (mark == run->marks.end()) {
          std::fprintf(stderr, "%s marked no %s\n", argv[0].c_str(), phases[p].c_str());
          return std::nullopt;
        }
        at = mark->second;
      }
      // Marks at 0.01 and 0.05 s and an exit at 0.30 s give phases of 0.01, 0.04 and 0.25 s; with
      // the second excluded, the whole is 0.26 s. As the minimums may come from different runs,
      // the phases can add up to less than the whole.
      figures.phases[p] = std::min(figures.phases[p], at - previous);
      if (p < phases.size() && phases[p] == excluded) left += at - previous;
      previous = at;
    }
    figures.whole = std::min(figures.whole, run->seconds - left);
    figures.peakMegabytes = std::max(figures.peakMegabytes, run->peakMegabytes);
  }
  return figures;
}

}  // namespace kq::bench
