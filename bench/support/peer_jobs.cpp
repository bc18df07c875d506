/*
 * Times a report job against two yardsticks: a floor, made of a bare process start, the main query
 * and a raw write of the output's records, and other libraries writing the same cells. One
 * executable plays both parent and child: the parent starts itself again with a mode argument, and
 * the child announces its progress through Mark. CompareWithFloorAndPeers reads the finished
 * report, so the job must have run before it in the same directory; it gathers the figures into
 * one Comparison and prints them.
 */
#include "peer_jobs.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "cell_dump.h"
#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/excel/workbook_file.h"

namespace kq::bench {

namespace {

// Marks the peer programs print, in order. Three marks cut a run into four phases: up to "load",
// loading the dump, writing the file, and from "written" to the exit. PrintPeer indexes the phases
// by these positions.
const std::vector<std::string> kPeerPhases = {"load", "loaded", "written"};
constexpr int kQueryPhase = 2;  // of kOurPhases

struct Comparison {
  std::string title;
  JobFigures ours;
  Floor floor;
  double saveAlone = 0;  // our save of the output, measured apart
  std::string dump;  // the cells of our output (cell_dump.h)
  size_t cells = 0;
  std::string workDir;  // where the peers write
  double xlwtGoal = 0;  // how many times faster than xlwt the whole job should be
  double xlsxwriterGoal = 0;  // and than libxlsxwriter
};

void PrintPeer(const char* name, const std::optional<JobFigures>& peer, const Comparison& c,
               double goal) {
  if (!peer) return;
  const double loading = peer->phases[1];
  std::printf("  %-14s %.3f s, peak %.1f MB: start %.3f, writing %.3f, exit %.3f "
              "(loading the cells, %.3f s, left out)\n",
              name, peer->whole, peer->peakMegabytes, peer->phases[0], peer->phases[2],
              peer->phases[3], loading);
  // Above 1 means the peer is slower: 5 s against our 0.25 s prints 20.0. A goal of 0 prints no
  // goal.
  std::printf("  %-14s %s / ours %.1f", "", name, peer->whole / c.ours.whole);
  if (goal > 0) std::printf(" (goal >= %.0f)", goal);
  std::printf("\n");
}

}  // namespace

// Names of the stretches between the marks "main", "opened" and "exported" that RunOurJob waits
// for; kQueryPhase points into this list, so the order must stay the same in all three.
const std::vector<std::string> kOurPhases = {"start", "open and clicks", "query, fill and save",
                                             "exit"};

void PrintOurs(const char* label, const JobFigures& ours, const std::vector<std::string>& names) {
  std::printf("  %-14s %.3f s, peak %.1f MB:", label, ours.whole, ours.peakMegabytes);
  for (size_t i = 0; i < ours.phases.size() && i < names.size(); ++i)
    std::printf("%s %s %.3f", i ? "," : "", names[i].c_str(), ours.phases[i]);
  std::printf("\n");
}

namespace {

void PrintComparison(const Comparison& c, int runs) {
  const std::vector<std::string>& names = kOurPhases;
  std::printf("%s: whole processes, best of %d, seconds\n", c.title.c_str(), runs);
  PrintOurs("ours", c.ours, names);
  std::printf("  %-14s (the query alone %.3f and the save alone %.3f of %s %.3f)\n", "",
              c.floor.query, c.saveAlone, names[kQueryPhase].c_str(),
              c.ours.phases[kQueryPhase]);
  std::printf("  %-14s %.3f s: process start %.3f + query %.3f + raw records %.3f\n", "floor",
              c.floor.Total(), c.floor.processStart, c.floor.query, c.floor.rawRecords);
  std::printf("  %-14s ours / floor %.2f (goal <= 2)\n", "", c.ours.whole / c.floor.Total());

  const std::string xlwtScript = std::string(KQ_BENCH_PEERS_DIR) + "/xlwt_cells.py";
  if (access("/usr/bin/python3", X_OK) != 0) {
    std::printf("  %-14s skipped: /usr/bin/python3 is absent\n", "xlwt");
  } else if (!RunJob({"/usr/bin/python3", "-c", "import xlwt"})) {
    std::printf("  %-14s skipped: /usr/bin/python3 has no xlwt (python3-xlwt)\n", "xlwt");
  } else {
    std::printf("  %-14s writing the same %zu cells, no styles\n", "xlwt", c.cells);
    PrintPeer("xlwt",
              BestOf(runs, {"/usr/bin/python3", xlwtScript, c.dump, c.workDir + "/xlwt.xls"},
                     kPeerPhases, "loaded"),
              c, c.xlwtGoal);
  }
  // The peer program is looked for beside the running executable, so the working directory does
  // not matter.
  const std::string xlsxwriter =
      (std::filesystem::path(SelfPath()).parent_path() / "peer_xlsxwriter_cells").string();
  if (access(xlsxwriter.c_str(), X_OK) != 0) {
    std::printf("  %-14s skipped: not built (libxlsxwriter-dev was absent when configured)\n",
                "libxlsxwriter");
  } else {
    std::printf("  %-14s constant memory, writing the same %zu cells, no styles\n",
                "libxlsxwriter", c.cells);
    PrintPeer("libxlsxwriter",
              BestOf(runs, {xlsxwriter, c.dump, c.workDir + "/xlsxwriter.xlsx"}, kPeerPhases,
                     "loaded"),
              c, c.xlsxwriterGoal);
  }
}

}  // namespace

BenchMode ReadBenchMode(int argc, char** argv, const std::string& name) {
  BenchMode m;
  if (argc == 3 || (argc == 2 && std::string(argv[1]) == "--start")) m.mode = argv[1];
  // A child must return before the directory is cleared below, or it would delete the database and
  // template its parent has prepared.
  if (m.IsChild()) {
    if (argc == 3) m.dir = argv[2];
    return m;
  }
  if (m.mode == "--keep") m.keep = argv[2];
  m.dir = m.mode == "--prepare" ? std::filesystem::path(argv[2])
                                : std::filesystem::temp_directory_path() /
                                      ("kq_bench_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(m.dir);
  std::filesystem::create_directories(m.dir / "Model");
  std::filesystem::create_directories(m.dir / "Excel");
  return m;
}

// An empty result tells main that this is the parent and it should go on; a number is the child's
// exit status. "--start" does no work, so its run measures the bare cost of a process.
std::optional<int> RunChild(const BenchMode& m, ChildRun job, ChildRun floor) {
  if (m.mode == "--job") return job(m.dir);
  if (m.mode == "--floor") return floor(m.dir);
  if (m.mode == "--start") return 0;
  return std::nullopt;
}

int FloorQueryAndRecords(const std::string& dir, const std::string& query,
                         const std::string& output) {
  // Read before the "prepared" mark, so that loading the records counts neither as query nor as
  // write time.
  const RawRecords records = ReadRawRecords(output);
  Ref<ado::Connection> cn = ado::Connection::Create();
  cn->Open("Provider=SQLite;Data Source=" + dir + "/host.db", true);
  Mark("prepared");
  const int rows = cn->Execute(query)->RecordCount();
  Mark("queried");
  WriteRawRecords(records, dir + "/raw.bin");
  Mark("written");
  // The loader fills in the format it found, and the save below reuses it, so the resaved copy is
  // of the same kind as the output.
  excel::FileFormat format{};
  const std::unique_ptr<workbook::Workbook> book = excel::LoadWorkbookFile(output, &format);
  Mark("loaded");
  const std::string resaved = dir + "/resaved" + std::filesystem::path(output).extension().string();
  excel::SaveWorkbookFile(*book, resaved, format);
  Mark("resaved");
  return rows;
}

std::optional<JobFigures> RunOurJob(int runs, const std::string& dir) {
  return BestOf(runs, {SelfPath(), "--job", dir}, {"main", "opened", "exported"});
}

// Returns false when the start or floor run yields no figures; a peer that is absent or fails does
// not change the result.
bool CompareWithFloorAndPeers(const std::string& title, const JobFigures& ours,
                              const std::string& dir, const std::string& output,
                              double xlwtGoal, int runs, double xlsxwriterGoal) {
  const std::optional<JobFigures> start = BestOf(runs, {SelfPath(), "--start"}, {});
  const std::optional<JobFigures> floor =
      BestOf(runs, {SelfPath(), "--floor", dir},
             {"main", "prepared", "queried", "written", "loaded", "resaved"});
  if (!start || !floor) return false;
  Comparison c;
  c.title = title;
  c.ours = ours;
  // Phase i ends at mark i of the list above: 2 is "prepared" to "queried", 3 is "queried" to
  // "written", and 5 below is "loaded" to "resaved". Adding or moving a mark in
  // FloorQueryAndRecords shifts these indexes.
  c.floor = {start->whole, floor->phases[2], floor->phases[3]};
  c.saveAlone = floor->phases[5];
  c.dump = dir + "/cells.txt";
  c.cells = DumpCells(*excel::LoadWorkbookFile(output), c.dump);
  c.workDir = dir;
  c.xlwtGoal = xlwtGoal;
  c.xlsxwriterGoal = xlsxwriterGoal;
  PrintComparison(c, runs);
  return true;
}

}  // namespace kq::bench
