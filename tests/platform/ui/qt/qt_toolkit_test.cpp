// The dialogs on Qt's offscreen platform: every control where the layout puts it, with its
// caption after localisation, and the user's clicks and keys reaching the same dialog events
// as under the headless toolkit.
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>
#include <vector>

#include "platform/ui/boxes.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/qt/screen_units.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"
#include "tests/platform/ui/qt/qt_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
#endif

namespace kq::ui::qt {
namespace {

// Reads the panel text from the form's model, while ShownStatus reads the label on screen;
// comparing the two shows that a change reached the widget.
std::string Status(FormWindow& w) { return w.form().Get<StatusBar>("StatusBar").PanelText(1); }
std::string ShownStatus(FormWindow& w) {
  return FromQt(w.WidgetOf("StatusBar")->findChild<QLabel*>("panel1")->text());
}

// The tree item of a node key.
QTreeWidgetItem* ItemOf(QTreeWidget& tree, const std::string& key) {
  // The iterator also visits children of collapsed nodes, so a key is found whether or not its
  // item is in view.
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if (FromQt((*it)->data(0, Qt::UserRole + 1).toString()) == key) return *it;
  return nullptr;
}

// The item is scrolled into view first, since its rectangle is given in viewport coordinates and a
// click outside the viewport would miss it. The assertion leaves only this helper; the calling
// test goes on.
void ClickItem(QTreeWidget& tree, const std::string& key) {
  QTreeWidgetItem* item = ItemOf(tree, key);
  ASSERT_NE(item, nullptr) << key;
  tree.scrollToItem(item);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
}

// Does not scroll, so the row has to be in view already.
void ClickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
}

struct Case {
  const char* deliverable;
  Edition edition;
};

class QtLayoutTest : public QtDialogTest, public ::testing::WithParamInterface<Case> {};

// Walks the form's model and holds each widget against it, so the layout itself supplies most
// expected values. Literal values are used where the two dialogs or the two editions have to
// differ.
TEST_P(QtLayoutTest, EveryControlAtItsPlaceWithItsCaption) {
  const Case c = GetParam();
  FormWindow& w = std::string(c.deliverable) == "monthsheet" ? ShowMonthsheet(c.edition) : ShowTallysheet(c.edition);
  const Form& form = w.form();
  const bool monthly = std::string(c.deliverable) == "monthsheet";

  // The window: client size, caption, fixed border, the buttons the layout allows.
  EXPECT_EQ(w.size(), QSize(TwipsToPixels(form.Width()), TwipsToPixels(form.Height())));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(FromQt(w.windowTitle()), form.Caption());
  EXPECT_EQ(FromQt(w.windowTitle()), monthly ? "考勤月报表" : "考勤汇总表");
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  // Only monthsheet may be minimised; neither dialog may be maximised.
  EXPECT_EQ(bool(w.windowFlags() & Qt::WindowMinimizeButtonHint), monthly);
  // The layout's font, with a face that holds Chinese behind it.
  EXPECT_EQ(w.font().families().front(), "Arial");
  EXPECT_TRUE(w.font().families().contains("WenQuanYi Micro Hei"));
  EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 9);

  int placed = 0;
  for (const Ref<Control>& control : form.Controls()) {
    // An image list has nothing to show on the form, so it is neither looked up nor counted in
    // `placed`.
    if (control->kind() == ControlKind::ImageList) continue;
    QWidget* widget = w.WidgetOf(control->Name());
    ASSERT_NE(widget, nullptr) << control->Name();
    QRect expected(TwipsToPixels(control->Left()), TwipsToPixels(control->Top()), TwipsToPixels(control->Width()),
                   TwipsToPixels(control->Height()));
    // The status bar ignores its own left, top and width: it spans the window and sits on the
    // bottom edge, keeping only its height.
    if (control->kind() == ControlKind::StatusBar)
      expected = QRect(0, w.height() - TwipsToPixels(control->Height()), w.width(), TwipsToPixels(control->Height()));
    EXPECT_EQ(widget->geometry(), expected) << control->Name();
    // isVisibleTo asks whether the control would show within the window, regardless of whether the
    // window itself is visible at the moment.
    EXPECT_EQ(widget->isVisibleTo(&w), control->Visible()) << control->Name();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(FromQt(label->text()), control->Caption()) << control->Name();
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(FromQt(button->text()), control->Caption()) << control->Name();
    }
    ++placed;
  }
  // Both dialogs have 20 such controls. The fixed count keeps the loop from passing on a form that
  // lost some of them.
  EXPECT_EQ(placed, 20);

  // Localised: the edition's words reached the widgets.
  const bool traditional = c.edition == Edition::Traditional;
  EXPECT_EQ(FromQt(Widget<QLabel>(w, "Label1").text()), traditional ? "工號：" : "工号：");
  EXPECT_EQ(FromQt(Widget<QPushButton>(w, "cmdClose").text()), "退出");
  // Blue labels in monthsheet only; right-aligned read-only year box.
  const QColor blue(0, 0, 255);
  // One comparison covers both dialogs: the colour has to be blue in monthsheet and must not be
  // blue in tallysheet.
  EXPECT_EQ(Widget<QLabel>(w, "Lbl_Year").palette().color(QPalette::WindowText) == blue, monthly);
  EXPECT_TRUE(Widget<QLineEdit>(w, "TxtYear").isReadOnly());
  EXPECT_TRUE(Widget<QLineEdit>(w, "TxtYear").alignment() & Qt::AlignRight);
  EXPECT_EQ(FromQt(Widget<QLineEdit>(w, "TxtYear").text()), "2024");
  EXPECT_EQ(Widget<QLineEdit>(w, "TxtEmpID").isReadOnly(), false);
  EXPECT_EQ(Widget<QListWidget>(w, "lstEmpInfo").selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_FALSE(Widget<QProgressBar>(w, "ProgressBar").isVisibleTo(&w));
  if (monthly) {
    // The range is the whole month of the script's clock, 2024-01-31.
    EXPECT_EQ(Widget<QDateEdit>(w, "dtpBeginDate").date(), QDate(2024, 1, 1));
    EXPECT_EQ(Widget<QDateEdit>(w, "dtpEndDate").date(), QDate(2024, 1, 31));
  } else {
    auto& combo = Widget<QComboBox>(w, "CmbWageType");
    const auto& model = form.Get<ComboBox>("CmbWageType");
    ASSERT_EQ(combo.count(), model.ListCount());
    EXPECT_GE(combo.count(), 2);
    // The first entry is blank, so a real wage type has an index above 0.
    EXPECT_EQ(combo.itemText(0), "");
    EXPECT_FALSE(combo.isEditable());
    EXPECT_FALSE(Widget<QLineEdit>(w, "TextTitle").hasFrame());
  }

  // The tree: every node, the root with the first image, the others with the second.
  auto& tree = Widget<QTreeWidget>(w, "tvwGroup");
  const auto& model_tree = form.Get<TreeView>("tvwGroup");
  int items = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) ++items;
  EXPECT_EQ(items, model_tree.Count());
  QTreeWidgetItem* root = ItemOf(tree, "Root");
  ASSERT_NE(root, nullptr);
  ASSERT_GT(root->childCount(), 0);
  EXPECT_TRUE(root->isExpanded());
  // Icons are compared as drawn pixels, because two icon objects can differ and still look the
  // same.
  const QImage root_image = root->icon(0).pixmap(16, 16).toImage();
  const QImage node_image = root->child(0)->icon(0).pixmap(16, 16).toImage();
  EXPECT_FALSE(root_image.isNull());
  EXPECT_FALSE(node_image.isNull());
  EXPECT_NE(root_image, node_image);

  // Tab order: the layout's order of the controls that take the focus.
  std::vector<std::string> expected_order, order;
  // Form controls that take no focus by Tab, such as labels, are left out on both sides, so only
  // the relative order of the others is compared.
  for (const Ref<Control>& control : form.Controls()) {
    QWidget* widget = w.WidgetOf(control->Name());
    if (widget && widget->focusPolicy() & Qt::TabFocus) expected_order.push_back(control->Name());
  }
  QWidget* first = w.WidgetOf(expected_order.front());
  QWidget* at = first;
  // The focus chain is a ring, so the walk ends on returning to its first widget; the bound of 64
  // names stops it if the ring never leads back there.
  do {
    const std::string name = FromQt(at->objectName());
    // Qt's chain also holds the inner widgets of compound controls. Only a widget that is itself
    // the one registered under its name counts as a control.
    if (!name.empty() && w.WidgetOf(name) == at && at->focusPolicy() & Qt::TabFocus) order.push_back(name);
    at = at->nextInFocusChain();
  } while (at != first && order.size() < 64);
  EXPECT_EQ(order, expected_order);
}

INSTANTIATE_TEST_SUITE_P(BothDialogsBothEditions, QtLayoutTest,
                         ::testing::Values(Case{"monthsheet", Edition::Simplified}, Case{"monthsheet", Edition::Traditional},
                                           Case{"tallysheet", Edition::Simplified},
                                           Case{"tallysheet", Edition::Traditional}),
                         [](const auto& info) {
                           // Forms the end of each test's name, for example monthsheetSimplified.
                           // Names have to be unique and may hold no spaces or punctuation.
                           return std::string(info.param.deliverable) +
                                  (info.param.edition == Edition::Simplified ? "Simplified" : "Traditional");
                         });

TEST_F(QtDialogTest, TreeClickListSelectionAndStatusGoThroughTheDialog) {
  FormWindow& w = ShowMonthsheet();
  auto& tree = Widget<QTreeWidget>(w, "tvwGroup");
  auto& list = Widget<QListWidget>(w, "lstEmpInfo");
  ClickItem(tree, "Root.0.1");
  Settle();
  const auto& model = w.form().Get<ListBox>("lstEmpInfo");
  // The clicks below reach row 3, so fewer than four people would make them meaningless.
  ASSERT_GE(model.ListCount(), 4);
  EXPECT_EQ(w.form().Get<TreeView>("tvwGroup").SelectedNode()->key, "Root.0.1");
  EXPECT_EQ(Status(w), "在职人员 人数：" + std::to_string(model.ListCount()));
  EXPECT_EQ(ShownStatus(w), Status(w));
  ASSERT_EQ(list.count(), model.ListCount());
  EXPECT_EQ(FromQt(list.item(0)->text()), model.List(0));

  // Extended selection: a click, a Ctrl click, then a Shift click from the Ctrl-clicked one.
  ClickRow(list, 0);
  Settle();
  // Ctrl adds row 2 to row 0 and makes it the anchor for the Shift click that follows.
  ClickRow(list, 2, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(Status(w), "共选中人数：2");
  EXPECT_TRUE(model.Selected(0) && model.Selected(2) && !model.Selected(1));
  EXPECT_TRUE(list.item(0)->isSelected() && list.item(2)->isSelected() && !list.item(1)->isSelected());
  // Shift selects from the anchor, row 2, to row 3 and drops row 0. The count is 2 before and
  // after, so the status alone could not show the change; the rows are checked too.
  ClickRow(list, 3, Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(Status(w), "共选中人数：2");
  EXPECT_TRUE(!model.Selected(0) && model.Selected(2) && model.Selected(3));
  EXPECT_EQ(ShownStatus(w), "共选中人数：2");
  // Keys: Up moves to one selection, Shift+Up widens it.
  QTest::keyClick(&list, Qt::Key_Up);
  // Up moved from row 3 to row 2 alone; Shift+Up then extends to row 1, leaving rows 1 and 2
  // selected.
  QTest::keyClick(&list, Qt::Key_Up, Qt::ShiftModifier);
  Settle();
  EXPECT_EQ(Status(w), "共选中人数：2");
  EXPECT_TRUE(model.Selected(1) && model.Selected(2) && !model.Selected(3));
}

TEST_F(QtDialogTest, EnterInTheSearchBoxesSearchesAndOtherKeysOnlyType) {
  FormWindow& w = ShowMonthsheet();
  auto& name = Widget<QLineEdit>(w, "TxtEmployee");
  const auto& box = w.form().Get<TextBox>("TxtEmployee");
  name.setFocus();
  Settle();
  // The apostrophe has to pass through typing and through the search as an ordinary character. The
  // last letter is typed wrong so that Backspace is exercised too: "O'Neix" becomes "O'Nei", then
  // "O'Neil".
  QTest::keyClicks(&name, QString::fromUtf8("O'Neix"));
  QTest::keyClick(&name, Qt::Key_Backspace);
  QTest::keyClicks(&name, QStringLiteral("l"));
  Settle();
  EXPECT_EQ(box.Text(), "O'Neil");
  EXPECT_EQ(FromQt(name.text()), "O'Neil");
  EXPECT_EQ(Status(w), "");  // typing is no search
  // Return is what starts the search; the status was still empty after the letters and Backspace.
  QTest::keyClick(&name, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Status(w), "在职人员 人数：1");
  EXPECT_EQ(Widget<QListWidget>(w, "lstEmpInfo").count(), 1);

  // Chinese through the input method, and the box's length limit (20) holds.
  auto& id = Widget<QLineEdit>(w, "TxtEmpID");
  id.setFocus();
  Settle();
  QInputMethodEvent commit;
  // An input method delivers its text as one commit and not as key presses, so the limit has to
  // hold for a whole string at once. The commit has 17 characters and the first 15 are expected to
  // stay, in the model and in the widget alike.
  commit.setCommitString(QString::fromUtf8("工号一二三四五六七八九十甲乙丙丁戊"));
  QCoreApplication::sendEvent(&id, &commit);
  Settle();
  EXPECT_EQ(w.form().Get<TextBox>("TxtEmpID").Text(), "工号一二三四五六七八九十甲乙丙");
  EXPECT_EQ(FromQt(id.text()), "工号一二三四五六七八九十甲乙丙");
}

TEST_F(QtDialogTest, SpinArrowsAndDatePickersChangeTheRange) {
  FormWindow& w = ShowMonthsheet();
  // The two arrows are child buttons of the spin control's widget, found by their object names.
  QToolButton* up = w.WidgetOf("UDMonth")->findChild<QToolButton*>("up");
  QToolButton* down = w.WidgetOf("UDYear")->findChild<QToolButton*>("down");
  ASSERT_TRUE(up && down);
  QTest::mouseClick(up, Qt::LeftButton);
  Settle();
  EXPECT_EQ(FromQt(Widget<QLineEdit>(w, "TxtMonth").text()), "2");
  // The end date follows to the last day of the new month. 2024 is a leap year, so February ends
  // on the 29th; one year back, below, it ends on the 28th and not on a date that does not exist.
  EXPECT_EQ(Widget<QDateEdit>(w, "dtpEndDate").date(), QDate(2024, 2, 29));
  QTest::mouseClick(down, Qt::LeftButton);
  Settle();
  EXPECT_EQ(FromQt(Widget<QLineEdit>(w, "TxtYear").text()), "2023");
  EXPECT_EQ(Widget<QDateEdit>(w, "dtpEndDate").date(), QDate(2023, 2, 28));

  // A date chosen in the picker is the picker's value (its time of day kept).
  Widget<QDateEdit>(w, "dtpBeginDate").setDate(QDate(2023, 2, 10));
  Settle();
  const Date begin = w.form().Get<DatePicker>("dtpBeginDate").Value();
  EXPECT_EQ(begin.Year(), 2023);
  EXPECT_EQ(begin.Month(), 2);
  EXPECT_EQ(begin.Day(), 10);

  // Closing the window runs the dialog's unload: the range it leaves behind is written.
  w.close();
  Settle();
  // The form is gone already, so TearDown finds nothing to unload and the settings can be read
  // from disk.
  EXPECT_TRUE(toolkit_->OpenForms().empty());
  std::ifstream settings(root_ / "system" / "public.sys");
  std::stringstream text;
  text << settings.rdbuf();
  // The value written is the day of the month chosen above, 10, and not a full date.
  EXPECT_NE(text.str().find("BeginDateValue=10"), std::string::npos) << text.str();
}

TEST_F(QtDialogTest, TallysheetWageTypeChoiceFiltersTheTreeClick) {
  FormWindow& w = Show("tallysheet user=li title=工资明细报表 table=WageDetail");
  auto& combo = Widget<QComboBox>(w, "CmbWageType");
  const int piece = combo.findText(QString::fromUtf8("计件"));
  // findText gives -1 for a missing entry, and 0 is the blank one; neither would filter anything.
  ASSERT_GT(piece, 0);
  combo.setCurrentIndex(piece);
  // Qt sends `activated` only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it to stand for the user's click.
  emit combo.activated(piece);
  Settle();
  EXPECT_EQ(w.form().Get<ComboBox>("CmbWageType").Text(), "计件");
  ClickItem(Widget<QTreeWidget>(w, "tvwGroup"), "Root.1.0");
  Settle();
  // Only the start of the status is fixed here, as the number depends on the installation's data;
  // list and model still have to agree on it.
  EXPECT_EQ(Status(w).rfind("在职人员 人数：", 0), 0u) << Status(w);
  EXPECT_EQ(Widget<QListWidget>(w, "lstEmpInfo").count(), w.form().Get<ListBox>("lstEmpInfo").ListCount());
}

TEST_F(QtDialogTest, MessageBoxHasItsButtonsIconAndDefaultOverTheDialog) {
  FormWindow& w = ShowMonthsheet();
  std::string seen;
  // The action is queued before MsgBox is called, because MsgBox does not return until the box is
  // closed. Results are carried out through `seen`, which outlives the box.
  OnNextBox([&](QWidget& widget) {
    auto* box = qobject_cast<QMessageBox*>(&widget);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), &w);
    EXPECT_EQ(box->windowTitle(), "提示信息");
    EXPECT_EQ(box->text(), "继续？");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    std::vector<std::string> buttons;
    for (QAbstractButton* b : box->buttons()) buttons.push_back(FromQt(b->objectName()));
    // The last argument of MsgBox, 2, picks the second button as default: of Yes, No and Cancel
    // that is No.
    seen = FromQt(box->defaultButton()->objectName()) + " of " + std::to_string(buttons.size());
    // The button clicked is not the default, so the result proves that the choice itself is
    // returned.
    box->findChild<QPushButton*>("Cancel")->click();
  });
  EXPECT_EQ(MsgBox("继续？", MsgBoxButtons::YesNoCancel, MsgBoxIcon::Question, std::string("提示信息"), 2),
            MsgBoxResult::Cancel);
  EXPECT_EQ(seen, "No of 3");

  // Without a title of its own the box names the report of the dialog; Enter presses the
  // default.
  OnNextBox([&](QWidget& widget) {
    EXPECT_EQ(widget.windowTitle(), "考勤月报表");
    // The key goes to the box, not to a button, so it is the box that has to pass it to its
    // default, here the first button, OK.
    QTest::keyClick(&widget, Qt::Key_Return);
  });
  EXPECT_EQ(MsgBox("?", MsgBoxButtons::OKCancel, MsgBoxIcon::Information, std::nullopt, 1), MsgBoxResult::OK);

  OnNextBox([&](QWidget& widget) {
    auto* box = qobject_cast<QInputDialog*>(&widget);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textValue(), "默认");
    EXPECT_EQ(box->labelText(), "名称");
    box->setTextValue(QString::fromUtf8("新的"));
    box->accept();
  });
  EXPECT_EQ(InputBox("名称", std::string("标题"), "默认"), "新的");
  // Dismissing the box gives an empty string, not the text it was filled with, so a caller cannot
  // tell this from an empty entry.
  OnNextBox([&](QWidget& widget) { qobject_cast<QDialog*>(&widget)->reject(); });
  EXPECT_EQ(InputBox("名称", std::nullopt, "默认"), "");
}

// An action on the UI thread (an export) repaints the progress and the status as they
// change, and the user's clicks meanwhile start nothing, neither then nor afterwards.
TEST_F(QtDialogTest, PaintsWhileAnActionRunsAndRefusesASecondOne) {
  FormWindow& w = ShowMonthsheet();
  auto& model_bar = w.form().Get<ProgressBar>("ProgressBar");
  auto& model_status = w.form().Get<StatusBar>("StatusBar");
  auto& confirm = Widget<QPushButton>(w, "CmdConfirm");
  auto& shown_bar = Widget<QProgressBar>(w, "ProgressBar");
  int clicks = 0;
  // Counts the event on the form's side, so it shows whether a click got through to the dialog,
  // not merely to the widget.
  const int hook = w.form().Get<CommandButton>("CmdConfirm").Click.Connect([&] { ++clicks; });
  std::vector<int> painted;
  std::vector<std::string> statuses;
  // Dispatch runs the action before it returns and answers whether it ran. The changes inside it
  // have no Settle between them, so the widgets must follow the model at once.
  const bool ran = toolkit_->Dispatch([&] {
    model_bar.SetVisible(true);
    for (int step = 0; step <= 4; ++step) {
      model_bar.SetValue(step * 25);
      model_status.SetPanelText(1, "step " + std::to_string(step));
      // The user clicks meanwhile; the click is queued as it would be from the window system.
      QTest::mouseClick(&confirm, Qt::LeftButton);
      // Read straight after the change. The widget's scale is ten times the model's, so a value of
      // 25 shows as 250 and 100 as 1000.
      painted.push_back(shown_bar.value());
      statuses.push_back(ShownStatus(w));
      // A call from inside a running action returns false, and its function is dropped, not kept
      // for later.
      EXPECT_FALSE(toolkit_->Dispatch([] { ADD_FAILURE() << "a second action ran"; }));
    }
  });
  EXPECT_TRUE(ran);
  // A click that had only been postponed would arrive now, so the count is checked after this and
  // not before.
  Settle();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(painted, (std::vector<int>{0, 250, 500, 750, 1000}));
  EXPECT_EQ(statuses, (std::vector<std::string>{"step 0", "step 1", "step 2", "step 3", "step 4"}));
  // The handler refers to the local `clicks`, while the form lives on until TearDown; it has to be
  // removed before this function ends.
  w.form().Get<CommandButton>("CmdConfirm").Click.Disconnect(hook);
  // Afterwards actions run again.
  EXPECT_TRUE(toolkit_->Dispatch([] {}));
}

}  // namespace
}  // namespace kq::ui::qt
