// Reading stays linear in the file's size: files of plain cells, of shared formulas and of
// number formats in use, each at three sizes, read through LoadWorkbook; prints the file
// size, the best time of three and the time per megabyte, which stays flat when reading is
// linear.
// Usage: bench_xls_reader [FOLDER]   (default: the temporary folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/basic/runtime_error.h"
#include "platform/xls/codec.h"
#include "tests/platform/xls/biff_builder.h"

namespace {

using kq::xls::testing::Records;

std::vector<uint8_t> PlainCells(int cells) {
  Records body;
  for (int i = 0; i < cells; ++i) body.Number(i / 250, i % 250, i * 0.5);
  return kq::xls::testing::CompoundFileOf(kq::xls::testing::WorkbookStream({{"Cells", body}}));
}

// `count` shared formulas of one cell each, as many FORMULA records as SHRFMLA records.
std::vector<uint8_t> SharedFormulas(int count) {
  Records body;
  for (int g = 0; g < count; ++g) body.SharedColumn(g / 256 + 1, g / 256 + 1, g % 256);
  return kq::xls::testing::CompoundFileOf(kq::xls::testing::WorkbookStream({{"Shared", body}}));
}

// `formats` FORMAT records and `used` cell formats, each with its own format and cell.
std::vector<uint8_t> NumberFormats(int formats, int used) {
  Records globals, body;
  for (int i = 0; i < formats; ++i)
    globals.Format(uint16_t(164 + i % 65000), "0.00\"" + std::to_string(i) + "\"");
  for (int i = 0; i < 16; ++i) globals.Xf(0);
  for (int i = 0; i < used; ++i) globals.Xf(uint16_t(164 + (formats - 1 - i) % 65000));
  for (int i = 0; i < used; ++i) body.Number(i / 200, i % 200, i, uint16_t(16 + i));
  return kq::xls::testing::CompoundFileOf(kq::xls::testing::WorkbookStream({{"Formats", body}}, globals));
}

// 2,000 sheet entries on one body of 50,000 cells: refused at once rather than read 2,000 times.
std::vector<uint8_t> EntriesOnOneBody() {
  Records body;
  for (int i = 0; i < 50'000; ++i) body.Number(i / 200, i % 200, i);
  std::vector<kq::xls::testing::SheetEntry> sheets{{"Body", body}};
  for (int i = 1; i < 2000; ++i) sheets.push_back({"Copy" + std::to_string(i), {}, true, 0});
  return kq::xls::testing::CompoundFileOf(kq::xls::testing::WorkbookStream(sheets));
}

void Measure(const std::string& what, const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The best of three reads: a busy machine adds time, never takes it away.
  double seconds = 1e9;
  std::unique_ptr<kq::workbook::Workbook> book;
  for (int run = 0; run < 3; ++run) {
    book.reset();
    auto start = std::chrono::steady_clock::now();
    try {
      book = kq::xls::LoadWorkbook(path.string());
    } catch (const kq::RuntimeError&) {
      book.reset();  // refused: the time is the time to refuse
    }
    seconds = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  double megabytes = bytes.size() / 1048576.0;
  std::string result = book ? std::to_string(book->Sheet(0).CellCount()) + " cells" : "refused";
  std::printf("%-38s %8.2f MB  %7.3f s  %7.3f s/MB  %s\n", what.c_str(), megabytes, seconds,
              seconds / megabytes, result.c_str());
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  std::filesystem::path path = folder / "bench_xls_reader.xls";
  Measure("2000 entries on one body", path, EntriesOnOneBody());
  for (int cells : {250'000, 500'000, 1'000'000})
    Measure(std::to_string(cells) + " cells", path, PlainCells(cells));
  for (int shared : {20'000, 40'000, 80'000})
    Measure(std::to_string(shared) + " shared formulas", path, SharedFormulas(shared));
  for (int used : {15'000, 30'000, 60'000})
    Measure(std::to_string(used * 5 / 3) + " formats, " + std::to_string(used) + " in use", path,
            NumberFormats(used * 5 / 3, used));
  return 0;
}
