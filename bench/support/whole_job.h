#pragma once
// Whole jobs as separate processes, timed from the spawn to the reaped exit, with the phases
// the job marks on its standard output and the peak memory the kernel counted for it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kq::bench {

// CLOCK_MONOTONIC in nanoseconds: the clock a parent and its children share.
int64_t MonotonicNanos();

// Writes "mark NAME NANOS" on standard output, flushed, for the parent to read.
void Mark(const char* name);

// This program's own path, for running itself as a child job.
std::string SelfPath();

struct JobRun {
  double seconds = 0;         // spawn to reaped exit
  double peakMegabytes = 0;   // the child's maximum resident set
  std::vector<std::pair<std::string, double>> marks;  // seconds after the spawn
  std::string output;         // what the child wrote that is not a mark
};

// Runs `argv` (argv[0] a path) with standard output read through a pipe; nullopt, with the
// reason on standard error, when it cannot start or exits other than with status 0.
std::optional<JobRun> RunJob(const std::vector<std::string>& argv);

// The best of several runs of one job. `phases` names the marks that end each phase, in
// order; the first phase starts at the spawn and a last one, "exit", ends at the reaped exit.
// Each phase and the whole are the best of all runs on their own. A phase named in
// `excluded` is work the job does that is not measured (loading its input): it is left out of
// `whole`, run by run.
struct JobFigures {
  double whole = 0;
  std::vector<double> phases;  // one more than the marks: the last is the exit
  double peakMegabytes = 0;    // the largest of the runs
  std::string output;          // the first run's
};
std::optional<JobFigures> BestOf(int runs, const std::vector<std::string>& argv,
                                 const std::vector<std::string>& phases,
                                 const std::string& excluded = "");

}  // namespace kq::bench
