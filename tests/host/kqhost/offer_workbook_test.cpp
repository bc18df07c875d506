// What the desktop offers for a handed-over workbook: Save and Save as put it into a folder
// the person chose, remembered for the next Save, never the output folder the next export
// clears; a save closes the offer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>

#include "host/kqhost/show_command.h"
#include "host/text/ini_file.h"
#include "platform/excel/application.h"
#include "platform/excel/range.h"
#include "platform/excel/workbooks.h"
#include "platform/excel/worksheet.h"
#include "platform/fs/file_identity.h"
#include "platform/ui/edition.h"
#include "platform/ui/headless_toolkit.h"
#include "platform/xls/codec.h"

namespace kq::host {
namespace {

namespace fs = std::filesystem;

// Chooses the scripted entries of the offer and the scripted files of the save dialog.
struct OfferToolkit : ui::HeadlessToolkit {
  std::optional<int> ShowChoice(const ui::ChoiceRequest& request) override {
    offers.push_back(request);
    if (choices.empty()) return std::nullopt;
    const std::string wanted = choices.front();
    choices.pop_front();
    for (size_t i = 0; i < request.choices.size(); ++i)
      if (request.choices[i] == wanted) return static_cast<int>(i);
    ADD_FAILURE() << "the offer has no " << wanted;
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(const ui::SaveFileRequest& request) override {
    suggested.push_back(request.suggestedPath);
    if (files.empty()) return std::nullopt;
    std::optional<std::string> file = files.front();
    files.pop_front();
    return file;
  }
  std::deque<std::string> choices;
  std::deque<std::optional<std::string>> files;  // nullopt: the dialog is cancelled
  std::vector<ui::ChoiceRequest> offers;
  std::vector<std::string> suggested;
};

class OfferWorkbookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::SetEdition(ui::Edition::Simplified);
    root_ = fs::temp_directory_path() / ("kq_offer_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "Excel");
    fs::create_directories(root_ / "system");
    app_ = excel::Application::Create();
  }
  void TearDown() override {
    app_->Quit();
    fs::remove_all(root_);
  }
  // A report as an export leaves it: saved under its output name in Excel/.
  excel::Workbook Report(const std::string& name) {
    excel::Workbook book = app_->Workbooks().Add();
    book.Worksheets(Variant(1)).Range("A1").SetValue(Variant(name));
    book.SaveAs((root_ / "Excel" / name).string());
    return book;
  }
  std::string Remembered() const { return ReadIniString(Settings().string(), "kqhost", "SaveFolder"); }
  fs::path Settings() const { return root_ / "system" / "public.sys"; }

  fs::path root_;
  Ref<excel::Application> app_;
};

TEST_F(OfferWorkbookTest, SaveAsksForAFolderOnceThenSavesThereAndCloses) {
  OfferToolkit toolkit;
  const fs::path keep = root_ / "kept";
  fs::create_directories(keep);
  toolkit.choices = {"保存"};
  toolkit.files = {(keep / "一月.xls").string()};
  OfferWorkbook(Report("考勤月报表_20240131093005_6.xls"), toolkit, Settings());
  EXPECT_EQ(toolkit.offers.size(), 1u);  // the save closed the offer
  ASSERT_TRUE(fs::is_regular_file(keep / "一月.xls"));
  EXPECT_EQ(Remembered(), keep.string());
  ASSERT_EQ(toolkit.Shown().size(), 1u);
  EXPECT_EQ(toolkit.Shown()[0].text, "已保存：" + (keep / "一月.xls").string());

  // The next report's Save asks nothing and keeps the report's own name.
  OfferToolkit next;
  next.choices = {"保存"};
  OfferWorkbook(Report("考勤月报表_20240229093005_6.xls"), next, Settings());
  EXPECT_TRUE(next.suggested.empty());
  EXPECT_TRUE(fs::is_regular_file(keep / "考勤月报表_20240229093005_6.xls"));
  EXPECT_EQ(next.offers.size(), 1u);
}

TEST_F(OfferWorkbookTest, TheOutputFolderIsRefusedAndACancelledDialogOffersAgain) {
  OfferToolkit toolkit;
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  // Save as: cancelled; Save as: into Excel/ (refused), then elsewhere.
  toolkit.choices = {"另存为…", "另存为…"};
  toolkit.files = {std::nullopt, (root_ / "Excel" / "mine.xls").string(), (elsewhere / "mine.xls").string()};
  OfferWorkbook(Report("考勤汇总表_20240131093005_9.xls"), toolkit, Settings());
  EXPECT_EQ(toolkit.offers.size(), 2u);
  EXPECT_FALSE(fs::exists(root_ / "Excel" / "mine.xls"));
  EXPECT_TRUE(fs::is_regular_file(elsewhere / "mine.xls"));
  ASSERT_EQ(toolkit.Shown().size(), 2u);
  EXPECT_NE(toolkit.Shown()[0].text.find("下次输出同一报表时会清理此文件夹"), std::string::npos);
  EXPECT_EQ(toolkit.Shown()[1].text, "已保存：" + (elsewhere / "mine.xls").string());
  EXPECT_EQ(Remembered(), elsewhere.string());

  // A remembered folder that is the output folder, or is gone, is asked for again.
  for (const fs::path& stale : {root_ / "Excel", root_ / "gone"}) {
    SCOPED_TRACE(stale.string());
    WriteIniString(Settings().string(), "kqhost", "SaveFolder", stale.string());
    OfferToolkit again;
    again.choices = {"保存", "关闭"};
    OfferWorkbook(Report("考勤汇总表_20240131093006_9.xls"), again, Settings());
    EXPECT_EQ(again.suggested.size(), 1u);  // asked, then cancelled
    EXPECT_EQ(again.offers.size(), 2u);
  }
}

// Open hands the report's own file to the desktop's program: the file the export saved
// holds it and is not written again; one deleted since is written again first.
TEST_F(OfferWorkbookTest, OpenWritesTheReportOnlyWhenItsFileNoLongerHoldsIt) {
  // A desktop program that opens nothing, found first on the PATH.
  const fs::path bin = root_ / "bin";
  fs::create_directories(bin);
  { std::ofstream(bin / "xdg-open") << "#!/bin/sh\n"; }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  struct RestorePath {
    std::string path;
    ~RestorePath() { setenv("PATH", path.c_str(), 1); }
  } restore{path};

  excel::Workbook report = Report("考勤月报表_20240131093005_6.xls");
  const std::string file = report.FullName();
  const std::optional<kq::fs::FileIdentity> exported = kq::fs::IdentityOf(file);
  ASSERT_TRUE(exported);
  OfferToolkit toolkit;
  toolkit.choices = {"打开", "关闭"};
  OfferWorkbook(report, toolkit, Settings());
  EXPECT_EQ(kq::fs::IdentityOf(file), exported);
  EXPECT_TRUE(toolkit.Shown().empty());

  fs::remove(file);
  OfferToolkit again;
  again.choices = {"打开", "关闭"};
  OfferWorkbook(report, again, Settings());
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(std::get<std::string>(xls::LoadWorkbook(file)->Sheet(0).FindCell(1, 1)->value),
            "考勤月报表_20240131093005_6.xls");
}

// A save that fails says so in the edition's words before the platform's, and offers again.
TEST_F(OfferWorkbookTest, AFailedSaveIsToldAndTheOfferComesBack) {
  for (const auto& [edition, saveAs, close, told] :
       {std::tuple{ui::Edition::Simplified, "另存为…", "关闭", "另存为失败：76:"},
        std::tuple{ui::Edition::Traditional, "另存新檔…", "關閉", "另存新檔失敗：76:"}}) {
    ui::SetEdition(edition);
    OfferToolkit toolkit;
    toolkit.choices = {saveAs, close};
    toolkit.files = {(root_ / "no such folder" / "mine.xls").string()};
    OfferWorkbook(Report("考勤月报表_20240131093005_6.xls"), toolkit, Settings());
    EXPECT_EQ(toolkit.offers.size(), 2u);
    ASSERT_EQ(toolkit.Shown().size(), 1u);
    EXPECT_EQ(toolkit.Shown()[0].text.rfind(told, 0), 0u) << toolkit.Shown()[0].text;
    EXPECT_NE(toolkit.Shown()[0].text.find("no such folder"), std::string::npos) << toolkit.Shown()[0].text;
    EXPECT_EQ(Remembered(), "");
  }
}

}  // namespace
}  // namespace kq::host
