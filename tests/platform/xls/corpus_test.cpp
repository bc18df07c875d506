// Real-world files: each opens, or is refused with error 1004 and a reason; what opens
// is saved and read back the same, and a copy cut short is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/xls/codec.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/workbook_compare.h"
#include "tests/support/corpus_files.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/test_paths.h"

namespace kq::xls {
namespace {

// The shared corpus sits beside the source tree.
const std::string kCorpus = kq::test::SourceDir() + "/../shared/corpus/xls";

std::vector<std::string> CorpusFiles() { return kq::test::CorpusFiles(kCorpus, {".xls", ".xlt"}); }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, OpensOrIsRefusedClearly) {
  const std::string& path = GetParam();
  // NOW() saved with the file and NOW() of the comparison must be the same moment.
  kq::test::FixedClock clock;
  std::unique_ptr<workbook::Workbook> book;
  try {
    book = xls::LoadWorkbook(path);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004) << e.description();
    EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
    EXPECT_GT(e.description().size(), path.size() + 20) << e.description();
    return;
  }
  // Whatever opens also saves: the reader keeps nothing the writer cannot write.
  auto dir = testing::TempFolder("corpus");
  std::string copy = (dir / "copy.xls").string();
  try {
    xls::SaveWorkbook(*book, copy);
  } catch (const RuntimeError& e) {
    FAIL() << "opens but does not save: " << e.description();
  }
  auto back = xls::LoadWorkbook(copy);
  testing::ExpectSameWorkbook(*book, *back);

  // Cut short, it is refused, unless what was cut held nothing (padding, free sectors).
  std::vector<uint8_t> bytes = ReadBytes(path);
  for (size_t keep : {bytes.size() - std::min<size_t>(bytes.size(), 511), bytes.size() / 2}) {
    SCOPED_TRACE("cut to " + std::to_string(keep) + " bytes");
    std::string cut = (dir / "cut.xls").string();
    WriteBytes(cut, {bytes.begin(), bytes.begin() + keep});
    std::unique_ptr<workbook::Workbook> partial;
    try {
      partial = xls::LoadWorkbook(cut);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), 1004) << e.description();
      continue;
    }
    testing::ExpectSameWorkbook(*book, *partial);
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return kq::test::CorpusTestName(info.param, info.index);
                         });

// The corpus is shared material that a checkout may lack; where it is, it must be readable.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Corpus);

// A file known to lose its cells when a reader pads what is missing.
TEST(CorpusFolder, AFileCutInsideItsSharedStringsIsRefused) {
  std::string path = kCorpus + "/exceldatareader/Test_git_issue_286_SST.xls";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  auto dir = testing::TempFolder("corpus_cut");
  std::string cut = (dir / "cut.xls").string();
  std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 11'265u);
  WriteBytes(cut, {bytes.begin(), bytes.begin() + 11'265});
  try {
    xls::LoadWorkbook(cut);
    ADD_FAILURE() << "a cut file opened";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004);
    EXPECT_NE(e.description().find("cut short"), std::string::npos) << e.description();
  }
  std::filesystem::remove_all(dir);
}

TEST(CorpusFolder, HoldsFilesWhenPresent) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  EXPECT_FALSE(CorpusFiles().empty()) << kCorpus;
}

}  // namespace
}  // namespace kq::xls
