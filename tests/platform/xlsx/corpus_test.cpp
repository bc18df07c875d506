// Real-world packages: each opens, or is refused with error 1004 and a reason; what opens
// saves and reads back the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/workbook_file.h"
#include "platform/xlsx/codec.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/workbook_compare.h"
#include "tests/support/corpus_files.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/test_paths.h"

namespace kq::xlsx {
namespace {

// The shared corpus sits beside the source tree; KQ_XLSX_CORPUS names it for a tree elsewhere.
const std::string kCorpus = std::getenv("KQ_XLSX_CORPUS") ? std::getenv("KQ_XLSX_CORPUS")
                                                          : kq::test::SourceDir() + "/../shared/corpus/xlsx";

// Serves both the parameter list and the count below, so the tests that run and the number checked
// come from the same search.
std::vector<std::string> CorpusFiles() { return kq::test::CorpusFiles(kCorpus, {".xlsx"}); }

class XlsxCorpus : public ::testing::TestWithParam<std::string> {};

// A refusal ends the test once its number and text are checked; a file that opens goes on to be
// saved, read again and compared with the first reading.
TEST_P(XlsxCorpus, OpensOrIsRefusedClearly) {
  const std::string& path = GetParam();
  kq::test::FixedClock clock;
  std::unique_ptr<workbook::Workbook> book;
  try {
    // As the application opens a file: by what it holds.
    book = excel::LoadWorkbookFile(path);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004) << e.description();
    if (path.find("pwd_password") != std::string::npos) {
      EXPECT_NE(e.description().find("encrypted"), std::string::npos) << e.description();
    }
    EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
    // The path alone would satisfy the check above, so the text must run more than 20 characters
    // past it: with a 50-character path it needs at least 71.
    EXPECT_GT(e.description().size(), path.size() + 20) << e.description();
    return;
  }
  auto dir = xls::testing::TempFolder("xlsx_corpus");
  const std::string copy = (dir / "copy.xlsx").string();
  try {
    SaveWorkbook(*book, copy);
  } catch (const RuntimeError& e) {
    FAIL() << "opens but does not save: " << e.description();
  }
  auto back = LoadWorkbook(copy);
  xls::testing::ExpectSameWorkbook(*book, *back, workbook::FormulaResult());
  // Losses on the first open are allowed, but the copy must have nothing left to drop. gtest
  // evaluates the streamed front() only when the check fails, so an empty list is not asked for
  // its first entry.
  EXPECT_TRUE(back->droppedOnOpen.empty()) << back->droppedOnOpen.front();
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, XlsxCorpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return kq::test::CorpusTestName(info.param, info.index);
                         });

// Without a corpus there may be no parameters, and gtest would report the suite without instances
// as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(XlsxCorpus);

TEST(XlsxCorpusFiles, ArePresent) {
  if (!std::filesystem::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus << " (set KQ_XLSX_CORPUS)";
  EXPECT_GE(CorpusFiles().size(), 100u) << kCorpus;
}

}  // namespace
}  // namespace kq::xlsx
