// Crafted files, made here: each is refused with its reason, or read in a child process
// within a time and memory budget in proportion to its size.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/cell_value.h"
#include "platform/xls/byte_source.h"
#include "platform/xls/codec.h"
#include "platform/xls/compound_file_reader.h"
#include "platform/xls/workbook_reader.h"
#include "platform/xls/workbook_writer.h"
#include "tests/platform/xls/biff_builder.h"
#include "tests/platform/xls/bounded_run.h"
#include "tests/platform/xls/interop_tools.h"

namespace kq::xls {
namespace {

using testing::Records;
using testing::SheetEntry;

Records Cells(int count) {
  Records r;
  for (int i = 0; i < count; ++i) r.Number(i / 200, i % 200, i);
  return r;
}

// A body of `cells` cells and `entries` sheet entries that all point at it.
std::vector<uint8_t> EntriesOnOneBody(int entries, int cells) {
  std::vector<SheetEntry> sheets{{"Body", Cells(cells)}};
  for (int i = 1; i < entries; ++i) sheets.push_back({"Copy" + std::to_string(i), {}, true, 0});
  return testing::WorkbookStream(sheets);
}

// `groups` shared formulas of `rowsEach` cells each, side by side 256 to a band of rows.
std::vector<uint8_t> SharedFormulas(int groups, int rowsEach) {
  Records body;
  for (int g = 0; g < groups; ++g) {
    int first = g / 256 * rowsEach + 1;
    body.SharedColumn(first, first + rowsEach - 1, g % 256);
  }
  return testing::WorkbookStream({{"Shared", body}});
}

std::vector<uint8_t> NumberFormats(int count) {
  Records globals, body;
  for (int i = 0; i < count; ++i) globals.Format(uint16_t(164 + i), "0." + std::string(size_t(1 + i % 20), '0') + "\"" + std::to_string(i) + "\"");
  for (int i = 0; i < 16; ++i) globals.Xf(0);
  for (int i = 0; i < count; ++i) globals.Xf(uint16_t(164 + i));
  for (int i = 0; i < count; ++i) body.Number(i / 100, i % 100, i, uint16_t(16 + i));
  return testing::WorkbookStream({{"Formats", body}}, globals);
}

std::vector<uint8_t> Named(std::vector<std::string> names) {
  std::vector<SheetEntry> sheets;
  for (std::string& n : names) sheets.push_back({std::move(n), Cells(1)});
  return testing::WorkbookStream(sheets);
}

// What a read ends with: "read" and per sheet its name and cell count, then the lines of
// what was changed or dropped; or "error N: description".
std::string Outcome(const std::string& path) {
  try {
    auto book = LoadWorkbook(path);
    std::string out = "read";
    for (size_t i = 0; i < book->SheetCount(); ++i)
      out += " [" + book->Sheet(i).name() + ":" + std::to_string(book->Sheet(i).CellCount()) + "]";
    for (const std::string& line : book->droppedOnOpen) out += "\n" + line;
    return out;
  } catch (const RuntimeError& e) {
    return "error " + std::to_string(e.number()) + ": " + e.description();
  }
}

struct Case {
  const char* what;
  std::function<void(const std::string& path)> make;
  std::vector<std::string> expected;  // parts of the outcome
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::function<void(const std::string&)> File(std::function<std::vector<uint8_t>()> bytes) {
  return [bytes](const std::string& path) { WriteBytes(path, bytes()); };
}
std::function<void(const std::string&)> Stream(std::function<std::vector<uint8_t>()> stream) {
  return File([stream] { return testing::CompoundFileOf(stream()); });
}

// A file of `size` bytes (sparse: no disk is used) starting with `head`.
void WriteSparse(const std::string& path, const std::vector<uint8_t>& head, off_t size) {
  WriteBytes(path, head);
  ASSERT_EQ(truncate(path.c_str(), size), 0);
}

std::vector<uint8_t> CutBy(std::vector<uint8_t> file, size_t bytes) {
  file.erase(file.end() - std::ptrdiff_t(bytes), file.end());
  return file;
}

TEST(CraftedFiles, AreRefusedWithTheirReasonOrReadWithinTheirBudget) {
  auto dir = testing::TempFolder("crafted");
  workbook::Workbook small;
  small.AddSheet("S").SetValue(1, 1, 1.0);
  const std::vector<uint8_t> smallFile = WriteWorkbook(small);
  const Case cases[] = {
      // One body, many entries: read once, or refused.
      {"entries sharing one body", Stream([] { return EntriesOnOneBody(400, 50'000); }),
       {"error 1004", "sheet \"Copy1\" starts at offset", "inside sheet \"Body\"", "overlap"}},
      {"entry inside another body",
       Stream([] { return testing::WorkbookStream({{"A", Cells(100)}, {"B", {}, true, 0, 20 + 18 * 50}}); }),
       {"error 1004", "sheet \"B\"", "inside sheet \"A\""}},
      {"entry inside the globals",
       Stream([] { return testing::WorkbookStream({{"A", Cells(10)}, {"G", {}, true, -1, 0, 0}}); }),
       {"error 1004", "sheet \"G\" starts at offset 0, inside the workbook globals"}},
      {"entries of sheets and a chart", Stream([] {
         return testing::WorkbookStream({{"First", Cells(3)}, {"Chart", {}, true, -1, 0, -1, 2}, {"Second", Cells(5)}});
       }),
       {"read [First:3] [Second:5]", "chart sheet \"Chart\""}},
      // Indexed lookups: linear in the number of formulas and formats.
      {"20,000 shared formulas", Stream([] { return SharedFormulas(20'000, 2); }), {"read [Shared:40000]"}},
      {"30,000 number formats in use", Stream([] { return NumberFormats(30'000); }), {"read [Formats:30000]"}},
      // Only what is needed is read.
      {"1 GB of zeros after the signature",
       [](const std::string& path) {
         WriteSparse(path, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}, off_t(1) << 30);
       },
       {"error 1004", "unsupported version 0"}},
      {"a workbook followed by 1 GB of nothing",
       [&](const std::string& path) { WriteSparse(path, smallFile, off_t(1) << 30); }, {"read [S:1]"}},
      {"a header announcing more FAT sectors than the file holds",
       File([&] {
         std::vector<uint8_t> f = smallFile;
         StoreU32(&f[44], 0x00FFFFFF);
         return f;
       }),
       {"error 1004", "FAT sectors but holds only"}},
      // Truncation refused.
      {"a file cut inside its last sector", File([&] { return CutBy(smallFile, 511); }),
       {"error 1004", "compound file directory"}},
      {"a sheet without its end",
       Stream([] {
         SheetEntry s{"Open", Cells(5)};
         s.ends = false;
         return testing::WorkbookStream({s});
       }),
       {"error 1004", "sheet \"Open\" ends at offset", "without its end record (EOF)"}},
      {"globals without their end",
       Stream([] { return testing::WorkbookStream({{"A", {}, true, -1, 0, 5000}}, Records(), false); }),
       {"error 1004", "workbook globals", "without their end record"}},
      // Sheet names: refused when empty or too long, repaired and listed otherwise.
      {"an empty sheet name", Stream([] { return Named({"A", ""}); }), {"error 1004", "sheet 2 has an empty name"}},
      {"a sheet name of 32 characters", Stream([] { return Named({std::string(32, 'x')}); }),
       {"error 1004", "32 characters, more than 31"}},
      {"sheet names Excel repairs",
       Stream([] { return Named({"Data", "DATA", "a/b:c", "'quoted'", "History", "Data (2)"}); }),
       {"read [Data:1] [DATA (2):1] [a_b_c:1] [_quoted_:1] [History (2):1] [Data (2) (2):1]",
        "sheet name \"DATA\" changed to \"DATA (2)\"", "sheet name \"a/b:c\" changed to \"a_b_c\"",
        "sheet name \"History\" changed to \"History (2)\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = (dir / "crafted.xls").string();
    std::filesystem::remove(path);
    c.make(path);
    // Stored bytes, not the sparse length, measure what the reader is given to work on.
    size_t stored = std::min<size_t>(std::filesystem::file_size(path), 8u << 20);
    unsigned seconds = unsigned(20 + stored / (256 << 10));   // 20 s + 1 s per 256 KB
    size_t megabytes = 256 + 64 * (stored >> 20);             // 256 MB + 64 per MB
    testing::BoundedResult run = testing::RunBounded([&] { return Outcome(path); }, seconds, megabytes);
    ASSERT_TRUE(run.finished) << run.failure;
    EXPECT_LE(run.peakMegabytes, double(megabytes)) << run.output;
    for (const std::string& part : c.expected)
      EXPECT_NE(run.output.find(part), std::string::npos) << "expected \"" << part << "\" in:\n" << run.output;
  }
  std::filesystem::remove_all(dir);
}

// A source that runs out of memory after the header, as a read under a memory limit does.
class ExhaustedSource : public ByteSource {
 public:
  explicit ExhaustedSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  void Read(uint64_t offset, std::span<uint8_t> out) const override {
    if (offset >= 512) throw std::bad_alloc();
    MemorySource(bytes_).Read(offset, out);
  }

 private:
  std::vector<uint8_t> bytes_;
};

TEST(CraftedFiles, RunningOutOfMemoryIsTheRuntimesError) {
  workbook::Workbook book;
  book.AddSheet("S").SetValue(1, 1, 1.0);
  ExhaustedSource source(WriteWorkbook(book));
  try {
    ReadWorkbookOrRaise(source, "big.xls");
    FAIL() << "read without memory";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_EQ(e.description(), "Cannot open \"big.xls\": not enough memory to read it");
  }
}

constexpr size_t kTextLength = 8000;

// Enough cells of kTextLength characters for their texts alone to take twice `megabytes`.
size_t CellsOfTwice(size_t megabytes) { return 2 * (megabytes << 20) / kTextLength + 1; }

// `count` distinct texts of kTextLength characters: whatever a reader keeps of a cell, it
// keeps each text whole.
std::vector<uint8_t> DistinctTexts(size_t count) {
  Records r;
  std::string text(kTextLength, ' ');
  for (size_t i = 0; i < count; ++i) {
    std::fill(text.begin(), text.end(), char('a' + i % 26));
    const std::string number = std::to_string(i);
    text.replace(0, number.size(), number);
    r.Label(int(i / 200), int(i % 200), text);
  }
  return testing::CompoundFileOf(testing::WorkbookStream({{"Big", r}}));
}

TEST(CraftedFiles, AFileTooLargeForTheMemoryLimitIsRefusedNotCrashed) {
  if (testing::kAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer reports an exhausted heap itself; the release build runs this";
  constexpr size_t kLimit = 24;
  auto dir = testing::TempFolder("crafted_memory");
  std::string path = (dir / "big.xls").string();
  const size_t cells = CellsOfTwice(kLimit);
  WriteBytes(path, DistinctTexts(cells));
  testing::BoundedResult run = testing::RunBounded([&] { return Outcome(path); }, 60, kLimit);
  ASSERT_TRUE(run.finished) << run.failure;
  EXPECT_EQ(run.output, "error 1004: Cannot open \"" + path + "\": not enough memory to read it");
  // The same file with room enough reads whole: the refusal above was for memory alone.
  testing::BoundedResult roomy = testing::RunBounded([&] { return Outcome(path); }, 60, 40 * kLimit);
  ASSERT_TRUE(roomy.finished) << roomy.failure;
  EXPECT_EQ(roomy.output, "read [Big:" + std::to_string(cells) + "]");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kq::xls
