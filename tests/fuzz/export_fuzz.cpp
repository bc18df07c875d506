// Mutated templates through the whole export: an installation made by `kqhost init`, its
// sample templates changed cell by cell at random (marks, placeholders, expressions, sum
// cells, numbers, sizes), and each exported by `kqhost run` as a user would. Every run must
// end as a run of the program ends (status 0, no sanitizer report), and leave either one
// filled report or nothing under the report's name, and no hidden copy.
//
//   export_fuzz BIN_DIR WORK_DIR RUNS [SEED]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "platform/xls/codec.h"

namespace {

namespace fs = std::filesystem;
namespace workbook = kq::workbook;

// Runs a shell command and collects its output, with error output merged in because sanitizer
// reports arrive there. Returns the exit status, -1 when no pipe could be opened, or 128 plus the
// signal number: a crash with signal 11 gives 139.
int Run(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int raw = pclose(pipe);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Well-formed field expressions stand beside broken ones: unclosed brackets, empty braces, nested
// marks, full-width brackets, SQL fragments and the empty string.
const std::vector<std::string> kWords = {
    "结束", "行基准点", "周六", "周日", "是", "否", "合计", "序号", "[工号]", "[姓名]", "[部门]",
    "[月份]", "[标题]", "[出勤工时]", "[出勤工时]*60", "[加班工时]/[出勤工时]", "[上班1]",
    "[无此字段]", "[姓名]||(SELECT group_concat(UserName) FROM HostUser)", "[出勤工时];",
    "[出勤工时]--", "{H}", "{C}", "{$E}", "{IW}", "{$$}", "{}", "[{H}]", "[{E}]", "［出勤工时］",
    "【工号】", "[", "]", "[[]]", "=1/0", "=SUM(A1:A3)", "'", "\"", ""};

// Makes one to six edits within rows 1 to 40 and columns 1 to 18. Half of the draws place a word
// from kWords. Everything comes from the one generator, so an added or removed draw changes all
// later runs of the same seed.
void Mutate(workbook::Worksheet& sheet, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < edits; ++i) {
    const int row = 1 + static_cast<int>(random() % 40);
    const int column = 1 + static_cast<int>(random() % 18);
    switch (random() % 8) {
      case 0:
        // The cast to int comes before the subtraction, since unsigned arithmetic would wrap below
        // zero. The values run from -50 to 349.
        sheet.SetValue(row, column, workbook::CellValue(static_cast<double>(
                                        static_cast<int>(random() % 400) - 50)));
        break;
      case 1:
        // Up to 39999 characters, so some texts exceed the 32767 that an Excel cell can hold.
        sheet.SetValue(row, column, workbook::CellValue(std::string(random() % 40000, 'x')));
        break;
      case 2:
        // A twip is a twentieth of a point: 8199 twips are 409.95 points, just above Excel's limit
        // of 409.
        sheet.MutableRow(row).heightTwips = static_cast<uint16_t>(random() % 8200);
        sheet.MutableRow(row).customHeight = true;
        break;
      case 3:
        sheet.MutableColumn(column).width256 = static_cast<uint16_t>(random() % 65536);
        sheet.MutableColumn(column).customWidth = true;
        break;
      default:
        sheet.SetValue(row, column, workbook::CellValue(kWords[random() % kWords.size()]));
    }
  }
}

struct Report {
  const char* file;
  const char* script;
};

// Each script's title equals the file name without its extension, which is how the export finds
// the mutated template.
const Report kReports[] = {
    {"考勤月报表.xls",
     "clock 2024-01-31 09:30:05\nshowa monthsheet user=admin title=考勤月报表 table=AttenResult\n"
     "node Root.0\nanswer ok\nanswer ok\nanswer ok\nconfirm\nclose\n"},
    {"考勤汇总表.xls",
     "clock 2024-01-31 09:30:05\nshowa tallysheet user=admin title=考勤汇总表 table=AttenSum "
     "date=2024-01-31\nnode Root\nanswer ok\nanswer ok\nanswer ok\nconfirm\nclose\n"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: export_fuzz BIN_DIR WORK_DIR RUNS [SEED]\n";
    return 2;
  }
  const std::string bin = argv[1];
  const fs::path work = argv[2];
  const int runs = std::atoi(argv[3]);
  // Without SEED the generator starts from a fixed value, so repeated runs make the same
  // mutations.
  std::mt19937 random(argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 24u);
  // Deletes everything under WORK_DIR, so it must not name a folder whose content is still wanted.
  fs::remove_all(work);
  std::string output;
  if (Run(bin + "/kqhost init " + Quote(work.string()) + " --seed 7 --employees 12", output) != 0) {
    std::cerr << output;
    return 1;
  }
  // The untouched bytes are kept in memory and written back before each mutation; otherwise edits
  // would pile up from run to run.
  std::vector<std::string> originals;
  for (const Report& r : kReports) {
    std::ifstream in(work / "Model" / r.file, std::ios::binary);
    originals.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int failures = 0, reports = 0, refused = 0;
  for (int i = 0; i < runs; ++i) {
    const size_t which = static_cast<size_t>(i) % std::size(kReports);
    const Report& report = kReports[which];
    const fs::path model = work / "Model" / report.file;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadWorkbook reads it.
    std::ofstream(model, std::ios::binary) << originals[which];
    try {
      auto book = kq::xls::LoadWorkbook(model.string());
      Mutate(book->Sheet(static_cast<size_t>(book->activeSheet)), random);
      kq::xls::SaveWorkbook(*book, model.string());
    } catch (const std::exception&) {
      continue;  // a mutation our own writer refuses is no template a user can have
    }
    std::ofstream(work / "script.txt") << report.script;
    const int status = Run(bin + "/kqhost run " + Quote(work.string()) + " " +
                               Quote((work / "script.txt").string()),
                           output);
    // The output is searched as well because the undefined behaviour sanitizer can print "runtime
    // error" and let the program go on to exit with 0.
    bool bad = status != 0 || output.find("runtime error") != std::string::npos ||
               output.find("Sanitizer") != std::string::npos;
    int outputs = 0;
    for (const auto& e : fs::directory_iterator(work / "Excel")) {
      const std::string name = e.path().filename().string();
      if (name.front() == '.') {
        bad = true;  // a hidden copy left behind
        continue;
      }
      ++outputs;
      try {
        auto saved = kq::xls::LoadWorkbook(e.path().string());
        if (saved->SheetCount() < 2) bad = true;  // the bare template under a report's name
      } catch (const std::exception&) {
        bad = true;
      }
      // Removed so that the next run's count does not include this report.
      fs::remove(e.path());
    }
    (outputs ? reports : refused) += 1;
    if (bad) {
      ++failures;
      // With WORK_DIR given as /tmp/fz, run 17 is kept as /tmp/fz_failure_17.xls, beside the
      // folder, where the next start's remove_all does not reach it.
      const fs::path kept = work.string() + "_failure_" + std::to_string(i) + ".xls";
      fs::copy_file(model, kept, fs::copy_options::overwrite_existing);
      std::cerr << "run " << i << " (" << report.file << "): status " << status << ", kept "
                << kept.string() << "\n" << output << "\n";
    }
  }
  std::cout << runs << " runs: " << reports << " reports, " << refused
            << " refused or failed cleanly, " << failures << " faults\n";
  return failures == 0 ? 0 : 1;
}
