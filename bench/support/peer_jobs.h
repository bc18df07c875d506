#pragma once
// Our whole job beside its floor and its peers, as the export benchmarks print it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "whole_job.h"

namespace kq::bench {

// The least a whole job can take: a process of ours started and ended, the job's query alone
// and the records of its output written.
struct Floor {
  double processStart = 0;
  double query = 0;
  double rawRecords = 0;
  double Total() const { return processStart + query + rawRecords; }
};

// How an export benchmark was asked to run: as the whole job, its floor or a process start
// (child runs, whole_job.h); or, to set up and compare, with `--keep DIR` (the outputs kept
// there) or `--prepare DIR` (the database and template only, for a profiler to run `--job
// DIR` on). Without a child's mode, `dir` is a fresh folder with Model/ and Excel/ in it.
struct BenchMode {
  std::string mode;  // "--job", "--floor", "--start", "--keep", "--prepare" or empty
  std::filesystem::path dir, keep;
  bool IsChild() const { return mode == "--job" || mode == "--floor" || mode == "--start"; }
};
BenchMode ReadBenchMode(int argc, char** argv, const std::string& name);
// The status of the child that `m` asks for, run; nullopt when it asks for none.
using ChildRun = int (*)(const std::filesystem::path& dir);
std::optional<int> RunChild(const BenchMode& m, ChildRun job, ChildRun floor);

// The phases of a whole job of ours, the exit included. The job is this program run as
// `--job DIR`, marking "main", "opened" and "exported" (whole_job.h) as it ends starting,
// opening and clicking, and the export (the query, the fill and the report's save, all
// inside the run as a host's one-shot export has them).
extern const std::vector<std::string> kOurPhases;
std::optional<JobFigures> RunOurJob(int runs, const std::string& dir);

// The floor and the peers of our job that wrote `output`, each best of `runs`, printed beside
// `ours` with the ratios. The floor's process start is this program run as `--start`, doing
// nothing; its query and records, this program run as `--floor DIR`, marking "main",
// "prepared" (what it needs read), "queried" and "written", then, not part of the floor,
// "loaded" and "resaved": our save alone of the output. The peers write the cells of
// `output` into `dir`, and are skipped with a note where absent. False when a run failed.
// What `--floor DIR` measures, once it has the job's query: the query on a connection to
// DIR/host.db opened as the job opens it, then the records of `output` written, then `output`
// opened and saved again. Marks "prepared", "queried", "written", "loaded" and "resaved";
// returns the query's record count.
int FloorQueryAndRecords(const std::string& dir, const std::string& query,
                         const std::string& output);

bool CompareWithFloorAndPeers(const std::string& title, const JobFigures& ours,
                              const std::string& dir, const std::string& output,
                              double xlwtGoal, int runs, double xlsxwriterGoal = 0);

// Prints one line of our own figures, phase by phase.
void PrintOurs(const char* label, const JobFigures& ours, const std::vector<std::string>& names);

}  // namespace kq::bench
