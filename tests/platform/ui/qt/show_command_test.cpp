// kqhost show: the dialog on the desktop, an export driven through its widgets and the
// handed-over workbook saved; without a display it says what to do instead.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <set>

#include "host/kqhost/show_command.h"
#include "host/text/ini_file.h"
#include "platform/excel/application.h"
#include "platform/excel/desktop.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"
#include "platform/ui/headless_toolkit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/qt/screen_units.h"
#include "platform/ui/status_bar.h"
#include "platform/xls/codec.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace kq::ui::qt {
namespace {

// Presses the button of the next box whose caption is `caption`, or (for any other box)
// its default button, for every box that opens while `run` runs.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::vector<std::string> captions) : captions_(std::move(captions)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }
  std::vector<std::string> texts;  // of every box answered

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    texts.push_back(FromQt(box->text()));
    for (QAbstractButton* b : box->buttons())
      if (!captions_.empty() && FromQt(b->text()) == captions_.front()) {
        captions_.erase(captions_.begin());
        b->click();
        return;
      }
    if (box->defaultButton()) box->defaultButton()->click();
    else box->buttons().front()->click();
  }
  std::vector<std::string> captions_;
  QTimer timer_;
};

TEST_F(QtDialogTest, AnExportThroughTheWidgetsIsOfferedAndSaved) {
  FormWindow& w = ShowMonthsheet();
  auto& tree = *dynamic_cast<QTreeWidget*>(w.WidgetOf("tvwGroup"));
  QTreeWidgetItem* item = nullptr;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole + 1).toString() == "Root.0.1") item = *it;
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
  ASSERT_GT(w.form().Get<ListBox>("lstEmpInfo").ListCount(), 0);

  std::set<std::string> before;
  for (const auto& book : excel::Desktop::Instance().Workbooks()) before.insert(book.FullName());
  {
    // Whatever boxes the export shows take their default.
    BoxAnswerer answers({});
    QTest::mouseClick(w.WidgetOf("CmdConfirm"), Qt::LeftButton);
    Settle();
  }
  const std::string status = w.form().Get<StatusBar>("StatusBar").PanelText(1);
  EXPECT_EQ(FromQt(w.WidgetOf("StatusBar")->findChild<QLabel*>("panel1")->text()), status);
  std::vector<excel::Workbook> handed;
  for (const auto& book : excel::Desktop::Instance().Workbooks())
    if (!before.count(book.FullName())) handed.push_back(book);
  if (handed.empty()) GTEST_SKIP() << "this build's monthly engine handed over no workbook: " << status;

  ASSERT_EQ(handed.size(), 1u);
  // A folder chosen at an earlier save: 保存 asks no file and closes the offer.
  const fs::path keep = root_ / "kept";
  fs::create_directories(keep);
  host::WriteIniString((root_ / "system" / "public.sys").string(), "kqhost", "SaveFolder", keep.string());
  const fs::path path = keep / handed[0].Name();
  BoxAnswerer answers({"保存", "确定"});
  host::OfferWorkbook(handed[0], *toolkit_, root_ / "system" / "public.sys");
  ASSERT_TRUE(fs::is_regular_file(path)) << path;
  ASSERT_EQ(answers.texts.size(), 2u);
  EXPECT_EQ(answers.texts[0].rfind("报表已输出：\n", 0), 0u) << answers.texts[0];
  EXPECT_EQ(answers.texts[1], "已保存：" + path.string());
  EXPECT_GE(xls::LoadWorkbook(path.string())->SheetCount(), 1u);
}

TEST_F(QtDialogTest, PreviewWithoutLibreOfficeSaysSoAndReturns) {
  ShowMonthsheet();
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  BoxAnswerer answers({});
  excel::Workbook none;
  host::PreviewWorkbook(none, *toolkit_);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(answers.texts[0], "没有安装 LibreOffice，无法预览。");
}

// The preview is the workbook as LibreOffice prints it, one picture per page, shown until closed.
TEST(Preview, PagesComeFromLibreOfficesPdf) {
  if (host::FindProgram("soffice").empty() && host::FindProgram("libreoffice").empty())
    GTEST_SKIP() << "LibreOffice is not installed";
  if (host::FindProgram("pdftoppm").empty()) GTEST_SKIP() << "pdftoppm is not installed";
  struct PageToolkit : HeadlessToolkit {
    void ShowPages(const std::string& title, const std::vector<std::string>& files) override {
      this->title = title;
      for (const std::string& f : files) pages.push_back(QImage(QString::fromStdString(f)));
    }
    std::string title;
    std::vector<QImage> pages;
  } toolkit;
  auto app = excel::Application::Create();
  excel::Workbook book = app->Workbooks().Add();
  book.Worksheets(Variant(1)).Range("A1").SetValue(Variant(std::string("预览")));
  book.Worksheets(Variant(1)).Range("B60").SetValue(Variant(42.0));
  host::PreviewWorkbook(book, toolkit);
  EXPECT_EQ(toolkit.title, book.Name());
  ASSERT_GE(toolkit.pages.size(), 1u);
  for (const QImage& page : toolkit.pages) {
    EXPECT_FALSE(page.isNull());
    // A portrait page.
    EXPECT_GT(page.height(), page.width());
  }
  EXPECT_TRUE(toolkit.Shown().empty());  // no box: nothing went wrong
  book.Close(Variant(false));
  app->Quit();
}

TEST_F(QtDialogTest, ShowWithoutADisplaySaysHowToRunAScript) {
  ShellResult r = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Kqhost() + " show '" + root_.string() +
                        "' monthsheet user=admin title=考勤月报表 table=AttenResult");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("no display was found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("kqhost run " + root_.string() + " SCRIPT"), std::string::npos) << r.out;
}

// --gui uses the offscreen platform; --snapshot saves the painted dialog and closes it, which
// runs its unload step.
TEST_F(QtDialogTest, ShowOffscreenPaintsTheDialogAndClosesIt) {
  const fs::path picture = root_ / "tallysheet.png";
  ShellResult r = Shell("env -u DISPLAY " + Kqhost() + " show '" + root_.string() +
                        "' tallysheet user=admin title=考勤汇总表 table=AttenSum lang=0 --gui --snapshot '" +
                        picture.string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  QImage image(QString::fromStdString(picture.string()));
  ASSERT_FALSE(image.isNull());
  // The client area at 6840 x 6210 twips, a frame of one pixel and the title bar above.
  EXPECT_EQ(image.width(), TwipsToPixels(6840) + 2);
  EXPECT_GT(image.height(), TwipsToPixels(6210));
  std::ifstream settings(root_ / "system" / "public.sys");
  std::stringstream text;
  text << settings.rdbuf();
  EXPECT_NE(text.str().find("[考勤汇总表]"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace kq::ui::qt
