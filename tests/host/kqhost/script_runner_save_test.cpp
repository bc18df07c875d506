// The end of a scripted run: workbooks still in the user's hands are saved to their own
// files, as a batch run of the host does, and read back by a program we did not write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

#include "host/kqhost/script_runner.h"
#include "host/templates/sample_templates.h"
#include "platform/excel/application.h"
#include "platform/excel/desktop.h"
#include "platform/excel/range.h"
#include "platform/excel/workbooks.h"
#include "platform/fs/file_identity.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

class RunEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_.root = fs::temp_directory_path() /
                         ("kq_run_end_" + std::to_string(::getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(installation_.root);
    fs::create_directories(installation_.Bin());
    fs::create_directories(installation_.Excel());
    std::ostringstream log;
    WriteSampleTemplates(installation_.Excel(), log);
    path_ = (installation_.Excel() / SampleTemplates()[1].fileName).string();
  }
  void TearDown() override {
    excel::Desktop::Instance().CloseAll();
    fs::remove_all(installation_.root);
  }

  // What an engine leaves behind: a visible application with the report open, unsaved or,
  // as the engines leave it, saved.
  excel::Workbook HandOverWithText(const std::string& text, bool saved = false) {
    auto app = excel::Application::Create();
    auto book = app->Workbooks().Open(path_);
    book.ActiveSheet().Cells(1, 1).SetValue(Variant(text));
    if (saved) book.Save();
    app->SetVisible(true);
    return book;
  }
  std::string FirstCellByXlrd() { return FirstCellByXlrd(path_); }
  static std::string FirstCellByXlrd(const std::string& path) {
    return Shell("/usr/bin/python3 -c \"import xlrd,sys; "
                 "print(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(0, 0))\" '" +
                 path + "'");
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Run(const std::string& script) {
    std::ostringstream out;
    std::istringstream in(script);
    ScriptRunner runner(installation_, out);
    status_ = runner.Run(in);
    return out.str();
  }

  Installation installation_;
  std::string path_;
  int status_ = -1;
};

TEST_F(RunEndTest, AWorkbookLeftUnsavedIsSavedWhenTheRunEnds) {
  HandOverWithText("kept at the end");
  EXPECT_EQ(Run("# nothing but a comment\n"), "handed-over: " + path_ + "\nsaved: " + path_ + "\n");
  EXPECT_EQ(status_, kRunOk);
  EXPECT_EQ(FirstCellByXlrd(), "kept at the end\n");
}

TEST_F(RunEndTest, AWorkbookTheScriptSavedIsNotSavedAgain) {
  HandOverWithText("saved by the user");
  EXPECT_EQ(Run("save\n"), "handed-over: " + path_ + "\nsaved: " + path_ + "\n");
  EXPECT_EQ(FirstCellByXlrd(), "saved by the user\n");
}

// A run that stops early still leaves its workbooks saved.
TEST_F(RunEndTest, ALineThatCannotBeUnderstoodStillSavesWhatWasHandedOver) {
  HandOverWithText("before the bad line");
  EXPECT_EQ(Run("frobnicate\n"), "error: line 1: unknown command \"frobnicate\"\nhanded-over: " + path_ +
                                     "\nsaved: " + path_ + "\n");
  EXPECT_EQ(status_, kRunScriptError);
  EXPECT_EQ(FirstCellByXlrd(), "before the bad line\n");
}

// save DIR keeps a batch's outputs out of Excel/, where the next export of the report would
// clear them: the workbook is saved there under its name and is then that file.
TEST_F(RunEndTest, SaveIntoAFolderSavesACopyThereUnderItsName) {
  HandOverWithText("kept elsewhere");
  const std::string before = ReadFile(path_);
  const fs::path kept = installation_.root / "kept" / "2024-01";
  const std::string copy = (kept / fs::path(path_).filename()).string();
  EXPECT_EQ(Run("save " + kept.string() + "\n"), "handed-over: " + path_ + "\nsaved: " + copy + "\n");
  EXPECT_EQ(status_, kRunOk);
  EXPECT_EQ(FirstCellByXlrd(copy), "kept elsewhere\n");
  EXPECT_EQ(ReadFile(path_), before);  // the file in Excel/ is not written
}

TEST_F(RunEndTest, SaveTakesOneFolderAtMost) {
  EXPECT_EQ(Run("save a b\n"),
            "error: line 1: \"b\" is one word too many (values with blanks are written in double "
            "quotes); usage: save [DIR]\n");
  EXPECT_EQ(status_, kRunScriptError);
}

// What an export leaves: the report saved by its engine, then handed over. The user's save
// finds its file holding it and writes nothing, unless the file went or the workbook changed.
TEST_F(RunEndTest, SaveWritesAgainOnlyWhatTheFileNoLongerHolds) {
  struct Case {
    const char* what;
    std::function<void(excel::Workbook&)> after;  // between the engine's save and the user's
    bool written;
  };
  const std::string other = ReadFile((installation_.Excel() / SampleTemplates()[0].fileName).string());
  const Case cases[] = {
      {"nothing", [](excel::Workbook&) {}, false},
      {"the file deleted", [&](excel::Workbook&) { fs::remove(path_); }, true},
      {"the file replaced",
       [&](excel::Workbook&) {
         std::ofstream(path_ + ".new", std::ios::binary) << other;
         fs::rename(path_ + ".new", path_);
       },
       true},
      {"a cell changed",
       [](excel::Workbook& book) { book.ActiveSheet().Cells(2, 1).SetValue(Variant("changed")); }, true},
      {"declared unsaved", [](excel::Workbook& book) { book.SetSaved(false); }, true},
  };
  for (const Case& c : cases) {
    for (const char* script : {"save\n", "# the end of the run saves it\n"}) {
      excel::Workbook book = HandOverWithText("kept", /*saved=*/true);
      c.after(book);
      const std::optional<kq::fs::FileIdentity> before = kq::fs::IdentityOf(path_);
      EXPECT_EQ(Run(script), "handed-over: " + path_ + "\nsaved: " + path_ + "\n") << c.what << ", " << script;
      EXPECT_EQ(kq::fs::IdentityOf(path_) != before, c.written) << c.what << ", " << script;
      EXPECT_EQ(FirstCellByXlrd(), "kept\n") << c.what << ", " << script;
      excel::Desktop::Instance().CloseAll();
    }
  }
}

// Saved into a folder, a report its export saved is the export's file again; saved there twice
// over, the second save finds the folder's file holding it.
TEST_F(RunEndTest, SaveIntoTheFolderItWasSavedIntoWritesNothing) {
  HandOverWithText("kept elsewhere", /*saved=*/true);
  const fs::path kept = installation_.root / "kept";
  const std::string copy = (kept / fs::path(path_).filename()).string();
  EXPECT_EQ(Run("save " + kept.string() + "\n"), "handed-over: " + path_ + "\nsaved: " + copy + "\n");
  EXPECT_EQ(ReadFile(copy), ReadFile(path_));
  const std::optional<kq::fs::FileIdentity> first = kq::fs::IdentityOf(copy);
  ASSERT_TRUE(first);
  EXPECT_EQ(Run("save " + kept.string() + "\n"), "handed-over: " + copy + "\nsaved: " + copy + "\n");
  EXPECT_EQ(kq::fs::IdentityOf(copy), first);
  EXPECT_EQ(FirstCellByXlrd(copy), "kept elsewhere\n");
}

// A save onto a full disk says so, with the system's reason, as the settings writer does.
TEST_F(RunEndTest, SaveOntoAFullDiskSaysWhy) {
  const fs::path full = installation_.root / "full";
  fs::create_directories(full);
  if (Shell("mount -t tmpfs -o size=16k tmpfs '" + full.string() + "' && echo mounted") != "mounted\n")
    GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
  struct Unmount {
    fs::path at;
    ~Unmount() { Shell("umount '" + at.string() + "'"); }
  } unmount{full};
  Shell("dd if=/dev/zero of='" + (full / "filler").string() + "' bs=4k count=64");  // fills it
  HandOverWithText("no room for it");
  const std::string target = (full / fs::path(path_).filename()).string();
  const std::string out = Run("save " + full.string() + "\n");
  const std::string expected = "handed-over: " + path_ + "\nerror: line 1: 61:Disk full: " + target;
  EXPECT_EQ(out.substr(0, expected.size()), expected) << out;
  EXPECT_NE(out.find("No space left on device"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(target));
  for (const auto& e : fs::directory_iterator(full))
    EXPECT_EQ(e.path().filename(), "filler");  // no temporary file left
}

}  // namespace
}  // namespace kq::host
