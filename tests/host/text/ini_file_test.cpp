/*
 * Checks ReadIniString and WriteIniString on real files in a folder made fresh for each test. Most
 * tests put a whole file down, write single keys and compare the complete text afterwards, because
 * a write may change nothing but the line of its key. A write replaces the file through a rename
 * and has to work across processes, so the tests also look for leftover temporary files, go
 * through a symbolic link and let forked writers compete. Refused input must raise an error and
 * leave the file untouched.
 */
#include "host/text/ini_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/basic/runtime_error.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart. The folder is removed first in case an
    // earlier run with the same id ended before TearDown.
    dir_ = fs::temp_directory_path() /
           ("kq_ini_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "public.sys").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary here and in Read, so line ends compare byte for byte. The temporary stream is closed at
  // the end of the statement, so the file is complete before the next call.
  void Put(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Get() const { return Read(path_); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Sorted because directory_iterator gives no fixed order; subfolders are listed too.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string path_;
};

// The tests lean on details of this text: BeginDateFlag occurs in two sections, blanks stand round
// an equals sign and round a value, a comment sits between keys, and a blank line closes the first
// section.
const char* kSettings =
    "; settings of the host\n"
    "[考勤月报表]\n"
    "BeginDateFlag = -1\n"
    "EndDateFlag=0\n"
    "# kept comment\n"
    "BeginDateValue=26\n"
    "\n"
    "[工资明细报表]\n"
    "BeginDateFlag=3\n"
    "Title=  五月工资  \n";

TEST_F(IniFileTest, ReadsKeysOfTheirSectionIgnoringCase) {
  Put(kSettings);
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "BeginDateFlag"), "-1");
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "begindateflag"), "-1");
  EXPECT_EQ(ReadIniString(path_, "工资明细报表", "BEGINDATEFLAG"), "3");
  // Blanks round the value are cut on reading, although the file keeps them.
  EXPECT_EQ(ReadIniString(path_, "工资明细报表", "Title"), "五月工资");
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "Title"), "");        // other section's key
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "EndDateValue"), "");  // absent key
  EXPECT_EQ(ReadIniString(path_, "汇总报表", "BeginDateFlag"), "");   // absent section
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "# kept comment"), "");
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndWritingCreatesIt) {
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "BeginDateFlag"), "");
  // Reading must not create the file.
  EXPECT_FALSE(fs::exists(path_));
  WriteIniString(path_, "考勤月报表", "BeginDateFlag", "0");
  WriteIniString(path_, "考勤月报表", "EndDateValue", "31");
  EXPECT_EQ(Get(), "[考勤月报表]\nBeginDateFlag=0\nEndDateValue=31\n");
}

TEST_F(IniFileTest, WritingOneKeyKeepsEveryOtherLine) {
  Put(kSettings);
  WriteIniString(path_, "考勤月报表", "begindateflag", "2");
  std::string expected = kSettings;
  // The 18 characters of "BeginDateFlag = -1" become "BeginDateFlag=2". The key was passed in
  // lower case, yet the line keeps the file's spelling and loses the blanks round the equals sign.
  expected.replace(expected.find("BeginDateFlag = -1"), 18, "BeginDateFlag=2");
  EXPECT_EQ(Get(), expected);
}

TEST_F(IniFileTest, NewKeyGoesAtTheEndOfItsSectionAndNewSectionAtTheEnd) {
  Put(kSettings);
  // The new key goes in before the blank line that closes the section, so the gap between the
  // sections stays.
  WriteIniString(path_, "考勤月报表", "EndDateValue", "25");
  WriteIniString(path_, "汇总报表", "Title", "");
  EXPECT_EQ(Get(),
            "; settings of the host\n"
            "[考勤月报表]\n"
            "BeginDateFlag = -1\n"
            "EndDateFlag=0\n"
            "# kept comment\n"
            "BeginDateValue=26\n"
            "EndDateValue=25\n"
            "\n"
            "[工资明细报表]\n"
            "BeginDateFlag=3\n"
            "Title=  五月工资  \n"
            "\n"
            "[汇总报表]\n"
            "Title=\n");
  // An empty value reads the same as an absent key, so a caller cannot tell them apart by the
  // result.
  EXPECT_EQ(ReadIniString(path_, "汇总报表", "Title"), "");
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "EndDateValue"), "25");
}

TEST_F(IniFileTest, KeepsWindowsLineEndingsByteOrderMarkAndMissingFinalLineEnd) {
  // Section A has to be found although the byte order mark stands before its bracket. The added
  // z=4 takes over the file's \r\n, and y=3 stays without a line end because y=2 had none.
  Put("\xEF\xBB\xBF[A]\r\nx=1\r\n;c\r\n[B]\r\ny=2");
  WriteIniString(path_, "B", "y", "3");
  WriteIniString(path_, "A", "z", "4");
  EXPECT_EQ(Get(), "\xEF\xBB\xBF[A]\r\nx=1\r\n;c\r\nz=4\r\n[B]\r\ny=3");
  EXPECT_EQ(ReadIniString(path_, "A", "x"), "1");
}

TEST_F(IniFileTest, ReplacesTheFileWholeThroughARename) {
  Put(kSettings);
  // A reader that opened the old file keeps reading the old file in full.
  const std::string reader = (dir_ / "reader-view").string();
  // The hard link is a second name for the old file's data. Writing in place would show through
  // it, while a rename makes only public.sys point to the new file.
  fs::create_hard_link(path_, reader);
  WriteIniString(path_, "考勤月报表", "EndDateFlag", "1");
  EXPECT_EQ(Read(reader), kSettings);
  EXPECT_EQ(ReadIniString(path_, "考勤月报表", "EndDateFlag"), "1");
  EXPECT_EQ(Files(), (std::vector<std::string>{"public.sys", "reader-view"}));  // no temporary left
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheFileAndLeavesItAsItWas) {
  Put(kSettings);
  // Each entry would change meaning on reading back: a line break would start another line, a
  // closing bracket would end the section name early, an equals sign would move the split between
  // key and value, and a leading semicolon would turn the line into a comment.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"考勤月报表", "Title", "two\nlines"}, {"考勤月报表", "Title", "cr\r"},
      {"a]b", "Title", "x"},                 {"", "Title", "x"},
      {"考勤月报表", "a=b", "x"},            {"考勤月报表", " ", "x"},
      {"考勤月报表", ";Title", "x"},         {"new\nsection", "k", "x"},
      // "[工资明细报表]=x" would read back as the start of that section.
      {"考勤月报表", "[工资明细报表]", "x"},  {"考勤月报表", " [A]b", "x"},
  };
  for (const auto& c : cases) {
    try {
      WriteIniString(path_, c.section, c.key, c.value);
      ADD_FAILURE() << "accepted section \"" << c.section << "\" key \"" << c.key << "\"";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), ErrorNumber::kInvalidCall);
    }
  }
  EXPECT_EQ(Get(), kSettings);
}

// A settings file shared through a symbolic link: the shared file gets the change and the
// link stays a link.
TEST_F(IniFileTest, ALinkedSettingsFileIsWrittenAtItsTarget) {
  fs::create_directories(dir_ / "shared");
  const fs::path shared = dir_ / "shared" / "public.sys";
  std::ofstream(shared, std::ios::binary) << kSettings;
  // A relative link target is resolved from the folder of the link, here dir_, and not from the
  // working directory.
  fs::create_symlink("shared/public.sys", path_);
  WriteIniString(path_, "考勤月报表", "EndDateFlag", "2");
  // A rename onto path_ itself would have put a plain file in place of the link and left the
  // shared file unchanged.
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadIniString(shared.string(), "考勤月报表", "EndDateFlag"), "2");
  EXPECT_EQ(ReadIniString(shared.string(), "工资明细报表", "BeginDateFlag"), "3");
  EXPECT_EQ(Files(), (std::vector<std::string>{"public.sys", "shared"}));
  std::vector<std::string> sharedFiles;
  for (const auto& e : fs::directory_iterator(dir_ / "shared"))
    sharedFiles.push_back(e.path().filename());
  EXPECT_EQ(sharedFiles, std::vector<std::string>{"public.sys"});
}

TEST_F(IniFileTest, MissingFolderIsPathNotFound) {
  const std::string path = (dir_ / "no-such-folder" / "public.sys").string();
  try {
    WriteIniString(path, "A", "k", "v");
    FAIL() << "wrote into a missing folder";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kPathNotFound);
    EXPECT_NE(e.description().find("no-such-folder"), std::string::npos) << e.description();
  }
  // A write may create the file but not its folder.
  EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

// Processes that write their own sections into one file at once, a key at a time, as
// dialogs closing in several hosts do: every key of every section must survive.
TEST_F(IniFileTest, ConcurrentWritersKeepEveryKeyOfEverySection) {
  // This makes 4 * 40 * 4 = 640 writes to one file. A write that started from a copy read before
  // another process finished would drop that process's key. The values differ for every key:
  // writer 2, section 5, key 3 stores 2053.
  constexpr int kWriters = 4, kSections = 40, kKeys = 4;
  Put("; shared\n");
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child reports through its exit code and leaves by _exit, and the catch-all keeps
      // exceptions from climbing into gtest. Otherwise the child could go on to TearDown and
      // delete the folder while the others still write.
      int status = 0;
      try {
        for (int s = 0; s < kSections; ++s)
          for (int k = 0; k < kKeys; ++k)
            WriteIniString(path_, "W" + std::to_string(w) + "S" + std::to_string(s),
                           "Key" + std::to_string(k), std::to_string(w * 1000 + s * 10 + k));
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = -1;
    // All children have to be finished before the keys are counted, or a late write would look
    // like a lost one.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int missing = 0;
  for (int w = 0; w < kWriters; ++w)
    for (int s = 0; s < kSections; ++s)
      for (int k = 0; k < kKeys; ++k)
        if (ReadIniString(path_, "W" + std::to_string(w) + "S" + std::to_string(s), "Key" + std::to_string(k)) !=
            std::to_string(w * 1000 + s * 10 + k))
          ++missing;
  EXPECT_EQ(missing, 0);
  // rfind with position 0 can only match at the very start, so this tests that the first line
  // survived.
  EXPECT_EQ(Get().rfind("; shared\n", 0), 0u);
  EXPECT_EQ(Files(), std::vector<std::string>{"public.sys"});  // no temporary file left
}

}  // namespace
}  // namespace kq::host
