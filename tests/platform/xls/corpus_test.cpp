// Real-world files: each opens, or is refused with error 1004 and a reason; what opens
// is saved and read back the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/basic/clock.h"
#include "platform/basic/runtime_error.h"
#include "platform/xls/codec.h"
#include "tests/platform/xls/interop_tools.h"
#include "tests/platform/xls/workbook_compare.h"

namespace kq::xls {
namespace {

// The shared corpus sits beside the source tree.
const std::string kCorpus = std::string(KQ_SOURCE_DIR) + "/../shared/corpus/xls";

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(kCorpus, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = char(std::tolower(c));
    if (ext == ".xls" || ext == ".xlt") files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, OpensOrIsRefusedClearly) {
  const std::string& path = GetParam();
  // NOW() saved with the file and NOW() of the comparison must be the same moment.
  struct FixedClock {
    FixedClock() { SetClock(Date::FromYmdHms(2024, 1, 31, 9, 30, 5)); }
    ~FixedClock() { ResetClock(); }
  } clock;
  std::unique_ptr<workbook::Workbook> book;
  try {
    book = xls::LoadWorkbook(path);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 1004) << e.description();
    EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
    EXPECT_GT(e.description().size(), path.size() + 20) << e.description();
    return;
  }
  auto dir = testing::TempFolder("corpus");
  std::string copy = (dir / "copy.xls").string();
  try {
    xls::SaveWorkbook(*book, copy);
  } catch (const RuntimeError& e) {
    // Only a formula or limit the format cannot hold may stop the save.
    EXPECT_EQ(e.number(), 1004) << e.description();
    EXPECT_FALSE(std::filesystem::exists(copy));
    std::filesystem::remove_all(dir);
    return;
  }
  auto back = xls::LoadWorkbook(copy);
  testing::ExpectSameWorkbook(*book, *back);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, Corpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = std::filesystem::path(info.param).parent_path().filename().string() +
                                              "_" + std::filesystem::path(info.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + std::to_string(info.index);
                         });

// The corpus is shared material that a checkout may lack; where it is, it must be readable.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Corpus);

TEST(CorpusFolder, HoldsFilesWhenPresent) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  EXPECT_FALSE(CorpusFiles().empty()) << kCorpus;
}

}  // namespace
}  // namespace kq::xls
