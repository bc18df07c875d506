/*
 * Shows a form's controls as Qt widgets and turns mouse and keyboard input into calls on those
 * controls. MakeView picks a view by the control's kind; the view's constructor makes the widget,
 * registers it with Adopt and connects its input, and the first Sync fills it. Clicks, typing and
 * choices reach the control through QtToolkit::Dispatch, while caret moves and the opening of tree
 * nodes are written straight to it. The control holds the state and the widget is redrawn from it,
 * so a redraw must not pass for user input: the views block signals, set a flag or use signals
 * that only the user triggers.
 */
#include "platform/ui/qt/control_views.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "platform/ui/combo_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/qt/images.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/screen_units.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"

namespace kq::ui::qt {

QRect ControlView::Place() const {
  const Control& c = *control_;
  return QRect(TwipsToPixels(c.Left()), TwipsToPixels(c.Top()), TwipsToPixels(c.Width()),
               TwipsToPixels(c.Height()));
}

// Reads from the control and writes to the widget, so it can run again at no risk to the control's
// state. The date picker and the combo box rely on that: when Dispatch returns false they call it
// to put the control's value back on screen.
void ControlView::Sync() {
  // Cleared before the work, so a mark set while the content is being synced survives for the next
  // pass.
  dirty = false;
  const Control& c = *control_;
  const QRect place = Place();
  if (widget_->geometry() != place) widget_->setGeometry(place);
  widget_->setEnabled(c.Enabled());
  if (c.ForeColor() != kBlack) {
    QPalette palette = widget_->palette();
    // The colour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
    const QColor color((c.ForeColor() >> 16) & 0xFF, (c.ForeColor() >> 8) & 0xFF, c.ForeColor() & 0xFF);
    // The kinds paint their text with different palette roles: a label uses WindowText, a line
    // edit Text and a push button ButtonText. Setting all three lets this one function serve them
    // all.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget_->setPalette(palette);
  }
  SyncContent();
  // Comes last, so that a widget being shown already has its place and content.
  widget_->setVisible(c.Visible());
}

namespace {

// Gives the horizontal flag only; callers add the vertical one with |. Left shares the final
// return with any value the switch does not name.
Qt::Alignment HorizontalOf(Alignment a) {
  switch (a) {
    case Alignment::Right: return Qt::AlignRight;
    case Alignment::Center: return Qt::AlignHCenter;
    case Alignment::Left: break;
  }
  return Qt::AlignLeft;
}

// An unchecked cast: the caller must know the kind. MakeView's switch pairs kind and class once,
// and each view then casts its own control to the class it was built with.
template <class T>
T& As(Control& c) {
  return static_cast<T&>(c);
}

// --- label ---------------------------------------------------------------------------------

class LabelView : public ControlView {
 public:
  LabelView(Label& label, QWidget* parent) : ControlView(Ref<Control>::Share(&label)), label_(new QLabel(parent)) {
    Adopt(label_);
    // By default QLabel guesses whether its text is rich text; as plain text a caption such as
    // <b>x</b> shows its tags as typed.
    label_->setTextFormat(Qt::PlainText);
  }
  // Keeps the label out of the tab chain that FormWindow builds, and makes MakeView set its focus
  // policy to NoFocus.
  bool TakesFocus() const override { return false; }

 protected:
  void SyncContent() override {
    auto& l = As<Label>(control());
    label_->setText(ToQt(l.Caption()));
    label_->setAlignment(HorizontalOf(l.alignment()) | Qt::AlignTop);
  }

 private:
  QLabel* label_;
};

// --- text box ------------------------------------------------------------------------------

// A line edit that shows the text box and hands every key to it: the control decides what
// the key does (its KeyPress handlers may swallow it), and the line edit follows.
class TextEdit : public QLineEdit {
 public:
  TextEdit(TextBox& box, QtToolkit& toolkit, QWidget* parent)
      : QLineEdit(parent), box_(box), toolkit_(toolkit) {}

  // Copies the widget's caret and selection into the control (clicks, arrows).
  void TakeSelection() {
    const QString shown = text();
    int start = cursorPosition(), length = 0;
    if (hasSelectedText()) {
      start = selectionStart();
      length = selectionLength();
    }
    // Qt counts UTF-16 units, the control counts code points. With one emoji before the caret,
    // Qt's position 2 is the control's 1. The length is the difference of two converted ends,
    // since a selected emoji is two units but one code point.
    const int cp_start = CodePointPosition(shown, start);
    const int cp_length = CodePointPosition(shown, start + length) - cp_start;
    if (cp_start != box_.SelStart() || cp_length != box_.SelLength()) box_.Select(cp_start, cp_length);
  }

 protected:
  // Only the caret keys go to QLineEdit's own handler. Text changes go to the box instead and come
  // back through TextBoxView::SyncContent, so the widget never shows a character that the box did
  // not take. The shortcuts are tested before the plain text at the end.
  void keyPressEvent(QKeyEvent* e) override {
    if (toolkit_.Busy()) return;
    const int key = e->key();
    const bool control = e->modifiers() & Qt::ControlModifier;
    // QLineEdit works out the new caret, including Shift for selecting and Ctrl for whole words,
    // and the box then copies the result.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End) {
      QLineEdit::keyPressEvent(e);
      TakeSelection();
      return;
    }
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) {
      if (e->matches(QKeySequence::Copy)) copy();
      else box_.SelectAll();
      return;
    }
    if (e->matches(QKeySequence::Paste)) {
      const std::string pasted = FromQt(QApplication::clipboard()->text());
      // The lambda refers to a local string, so this relies on the call being finished when
      // Dispatch returns. The other handlers here do the same.
      toolkit_.Dispatch([&] { box_.Type(pasted); });
      return;
    }
    if (e->matches(QKeySequence::Cut)) {
      copy();
      // With nothing selected Backspace would take the character before the caret, so Cut sends it
      // only for a selection.
      if (box_.SelLength() > 0) toolkit_.Dispatch([&] { box_.PressKey(TextBox::kBackspace); });
      return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      toolkit_.Dispatch([&] { box_.PressKey(TextBox::kEnter); });
      return;
    }
    if (key == Qt::Key_Backspace) {
      toolkit_.Dispatch([&] { box_.PressKey(TextBox::kBackspace); });
      return;
    }
    if (key == Qt::Key_Delete) {
      // The character after the caret, taken as Backspace takes the one before it.
      if (box_.SelLength() == 0) {
        // With the caret at the end there is nothing to take. Otherwise, in "abc" with the caret
        // at 1, the "b" is selected and Backspace removes it, leaving "ac".
        if (box_.SelStart() >= box_.Length()) return;
        box_.Select(box_.SelStart(), 1);
      }
      toolkit_.Dispatch([&] { box_.PressKey(TextBox::kBackspace); });
      return;
    }
    if (key == Qt::Key_Escape) {
      toolkit_.Dispatch([&] { box_.PressKey(27); });
      return;
    }
    const QString typed = e->text();
    // Keys without printable text, such as function keys, and Ctrl combinations not handled above
    // are ignored, which lets Qt offer them to the parent widget.
    if (control || typed.isEmpty() || !typed.at(0).isPrint()) {
      e->ignore();
      return;
    }
    const std::string text = FromQt(typed);
    toolkit_.Dispatch([&] { box_.Type(text); });
  }

  // Handles text from an input method, as for Chinese. Only the committed string is typed into the
  // box; events that merely update the composition carry an empty one and end here.
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (toolkit_.Busy() || e->commitString().isEmpty()) return;
    const std::string text = FromQt(e->commitString());
    toolkit_.Dispatch([&] { box_.Type(text); });
  }

  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    // While the toolkit is busy the widget still takes the focus, but the box is not told.
    if (!toolkit_.Busy()) toolkit_.Dispatch([&] { box_.SetFocus(); });
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    QLineEdit::mouseReleaseEvent(e);
    // QLineEdit has placed the caret or finished the drag by now, so the selection can be read
    // from it.
    TakeSelection();
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QLineEdit::mouseDoubleClickEvent(e);
    TakeSelection();
  }

 private:
  // A plain reference: the Ref in TextBoxView keeps the box alive, so it is good for as long as
  // that view exists.
  TextBox& box_;
  QtToolkit& toolkit_;
};

class TextBoxView : public ControlView {
 public:
  TextBoxView(TextBox& box, QtToolkit& toolkit, QWidget* parent)
      : ControlView(Ref<Control>::Share(&box)), edit_(new TextEdit(box, toolkit, parent)) {
    Adopt(edit_);
  }

 protected:
  void SyncContent() override {
    auto& box = As<TextBox>(control());
    const QString text = ToQt(box.Text());
    // setText moves the caret to the end and drops the selection, so it is called only for a real
    // change. The caret is then set from the box further down.
    if (edit_->text() != text) edit_->setText(text);
    edit_->setReadOnly(box.Locked());
    edit_->setFrame(box.HasBorder());
    edit_->setAlignment(HorizontalOf(box.alignment()) | Qt::AlignVCenter);
    // Converts the box's code point positions back to UTF-16 units, the reverse of TakeSelection.
    // Both ends are converted, since the unit length can exceed the code point length.
    const int start = Utf16Position(text, box.SelStart());
    const int end = Utf16Position(text, box.SelStart() + box.SelLength());
    // setSelection needs a length, so an empty selection is set as a caret. An old selection must
    // be cleared even where the caret already stands at the right place, hence the hasSelectedText
    // test.
    if (end > start) edit_->setSelection(start, end - start);
    else if (edit_->hasSelectedText() || edit_->cursorPosition() != start) edit_->setCursorPosition(start);
  }

 private:
  TextEdit* edit_;
};

// --- spin control --------------------------------------------------------------------------

// Two arrows stacked, as the up-down control beside its text box.
class SpinView : public ControlView {
 public:
  SpinView(SpinControl& spin, QtToolkit& toolkit, QWidget* parent)
      : ControlView(Ref<Control>::Share(&spin)), box_(new QWidget(parent)) {
    Adopt(box_);
    auto* layout = new QVBoxLayout(box_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The loop fills both members through their addresses, and its order puts the up arrow on top.
    // Auto-repeat makes a held arrow send clicked again and again, and without a focus policy the
    // arrows leave the focus where it was.
    for (QToolButton** b : {&up_, &down_}) {
      *b = new QToolButton(box_);
      (*b)->setArrowType(b == &up_ ? Qt::UpArrow : Qt::DownArrow);
      (*b)->setAutoRepeat(true);
      (*b)->setFocusPolicy(Qt::NoFocus);
      (*b)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      layout->addWidget(*b);
    }
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    QObject::connect(up_, &QToolButton::clicked, [&spin, &toolkit] { toolkit.Dispatch([&] { spin.Up(); }); });
    QObject::connect(down_, &QToolButton::clicked, [&spin, &toolkit] { toolkit.Dispatch([&] { spin.Down(); }); });
  }
  bool TakesFocus() const override { return false; }

 protected:
  void SyncContent() override {
    auto& spin = As<SpinControl>(control());
    // Each arrow is off at its own limit: with a range of 0 to 10 and the value at 10, only the
    // down arrow works.
    up_->setEnabled(spin.Value() < spin.Max());
    down_->setEnabled(spin.Value() > spin.Min());
  }

 private:
  QWidget* box_;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
};

// --- date picker ---------------------------------------------------------------------------

class DatePickerView : public ControlView {
 public:
  DatePickerView(DatePicker& picker, QtToolkit& toolkit, QWidget* parent)
      : ControlView(Ref<Control>::Share(&picker)), edit_(new QDateEdit(parent)) {
    Adopt(edit_);
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // QDateEdit's default minimum lies in 1752 and would clamp earlier dates, so the widget would
    // show another day than the picker holds.
    edit_->setMinimumDate(QDate(100, 1, 1));
    QObject::connect(edit_, &QDateEdit::dateChanged, [this, &picker, &toolkit](const QDate& d) {
      // setDate in SyncContent emits dateChanged as well; syncing_ keeps that from being sent to
      // the picker as a user's choice.
      if (syncing_ || !d.isValid()) return;
      const Date old = picker.Value();
      // The time of day stays as the dialog set it.
      const Date next = Date::FromYmdHms(d.year(), d.month(), d.day(), old.Hour(), old.Minute(), old.Second());
      // A false result means the new date did not go through, so the widget, which already shows
      // it, is set back to the picker's value.
      if (!toolkit.Dispatch([&] { picker.SetValue(next); })) Sync();
    });
  }

 protected:
  void SyncContent() override {
    const Date v = As<DatePicker>(control()).Value();
    const QDate shown(v.Year(), v.Month(), v.Day());
    // Only the day is compared, so a change in the time of day alone leaves the widget untouched.
    if (edit_->date() == shown) return;
    syncing_ = true;
    edit_->setDate(shown);
    syncing_ = false;
  }

 private:
  QDateEdit* edit_;
  bool syncing_ = false;
};

// --- tree view -----------------------------------------------------------------------------

class TreeWidget : public QTreeWidget {
 public:
  TreeWidget(TreeView& tree, QtToolkit& toolkit, QWidget* parent)
      : QTreeWidget(parent), tree_(tree), toolkit_(toolkit) {}

  // The item data slot that holds the node's key. Clicks and the expand handlers find the node by
  // this key and not by its text, which need not be unique.
  static constexpr int kKeyRole = Qt::UserRole + 1;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    QTreeWidgetItem* item = itemAt(e->position().toPoint());
    // The branch mark left of the item opens and closes it; a click on the item is a node click.
    if (!item || e->button() != Qt::LeftButton || e->position().x() < visualItemRect(item).left()) {
      QTreeWidget::mousePressEvent(e);
      return;
    }
    setFocus(Qt::MouseFocusReason);
    // QTreeWidget's own press handler is not called here, so the highlight moves when SyncContent
    // shows the tree's selected node.
    Click(item);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (toolkit_.Busy()) return;
    // QTreeWidget moves the current item first, and only a real move counts as a node click. Right
    // on a closed node opens it and stays there, so no click is sent.
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(e);
    if (currentItem() && currentItem() != before) Click(currentItem());
  }

 private:
  void Click(QTreeWidgetItem* item) {
    // The key is copied out before the dispatch, because a handler that changes the tree can lead
    // to a rebuild, which deletes the item.
    const std::string key = FromQt(item->data(0, kKeyRole).toString());
    if (key.empty() || !tree_.FindNode(key)) return;
    toolkit_.Dispatch([&] { tree_.ClickNode(key); });
  }

  TreeView& tree_;
  QtToolkit& toolkit_;
};

class TreeViewView : public ControlView {
 public:
  TreeViewView(TreeView& tree, QtToolkit& toolkit, QWidget* parent)
      : ControlView(Ref<Control>::Share(&tree)), widget_(new TreeWidget(tree, toolkit, parent)) {
    Adopt(widget_);
    widget_->setHeaderHidden(true);
    widget_->setColumnCount(1);
    widget_->setUniformRowHeights(true);
    widget_->header()->setStretchLastSection(false);
    widget_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The user's opening and closing is kept in the nodes, so a redraw keeps it too.
    auto remember = [&tree](bool open) {
      return [&tree, open](QTreeWidgetItem* item) {
        if (TreeNode* node = tree.FindNode(FromQt(item->data(0, TreeWidget::kKeyRole).toString())))
          node->expanded = open;
      };
    };
    QObject::connect(widget_, &QTreeWidget::itemExpanded, remember(true));
    QObject::connect(widget_, &QTreeWidget::itemCollapsed, remember(false));
  }

 protected:
  void SyncContent() override {
    auto& tree = As<TreeView>(control());
    std::vector<std::string> shape;
    // Lists the nodes parent first, one string each, with a separator character between the fields
    // so that key "a" with text "bc" differs from key "ab" with text "c". The level is included
    // because moving a node to another depth may leave the order as it was.
    std::function<void(const TreeNode&)> describe = [&](const TreeNode& n) {
      shape.push_back(std::to_string(n.Level()) + "\x1f" + n.key + "\x1f" + n.text + "\x1f" +
                      std::to_string(n.image));
      for (const TreeNode* c : n.children) describe(*c);
    };
    for (const TreeNode* r : tree.Roots()) describe(*r);
    // Expansion and selection are not part of the shape, so changing them keeps the items and the
    // scroll position; a changed text, image or order rebuilds the whole widget.
    const bool rebuild = shape != shape_;
    // Without this, setExpanded below would emit itemExpanded or itemCollapsed and write into the
    // nodes that are being read.
    const QSignalBlocker block(widget_);
    if (rebuild) {
      shape_ = std::move(shape);
      widget_->clear();
      items_.clear();
      std::function<void(const TreeNode&, QTreeWidgetItem*)> add = [&](const TreeNode& n, QTreeWidgetItem* parent) {
        // The constructor attaches the item to its parent or to the widget, which then owns it;
        // clear() deletes the items, so items_ must be emptied along with it.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(widget_);
        item->setText(0, ToQt(n.text));
        item->setData(0, TreeWidget::kKeyRole, ToQt(n.key));
        item->setIcon(0, Icon(tree, n.image));
        items_.emplace_back(&n, item);
        for (const TreeNode* c : n.children) add(*c, item);
      };
      for (const TreeNode* r : tree.Roots()) add(*r, nullptr);
    }
    // Runs after each rebuild too, since new items start out closed and none of them is current.
    for (auto& [node, item] : items_) {
      if (item->isExpanded() != node->expanded) item->setExpanded(node->expanded);
      if (node == tree.SelectedNode() && widget_->currentItem() != item) widget_->setCurrentItem(item);
    }
  }

 private:
  static QIcon Icon(const TreeView& tree, int image) {
    const ImageList* images = tree.Images();
    // Image numbers start at 1: number 3 reads the key at index 2. Zero, a number past the end or
    // a tree without an image list gives an empty icon.
    if (!images || image < 1 || image > images->Count()) return QIcon();
    return ImageOfKey(images->ImageKeys()[static_cast<size_t>(image - 1)], images->ImageWidth(),
                      images->ImageHeight());
  }

  TreeWidget* widget_;
  std::vector<std::string> shape_;
  // Rebuilt with the shape, so the node pointers are those of the tree as it stands.
  std::vector<std::pair<const TreeNode*, QTreeWidgetItem*>> items_;
};

// --- list box ------------------------------------------------------------------------------

// The list's clicks go to the control, which keeps the selection (extended: Ctrl toggles,
// Shift takes the range from the anchor); the widget only shows it.
class ListWidget : public QListWidget {
 public:
  ListWidget(ListBox& list, QtToolkit& toolkit, QWidget* parent)
      : QListWidget(parent), list_(list), toolkit_(toolkit) {}

 protected:
  // QListWidget's handler is not called for any button, as it would change the selection itself. A
  // press below the last entry gives row -1 and does nothing.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const int row = indexAt(e->position().toPoint()).row();
    if (row < 0 || row >= list_.ListCount()) return;
    Click(row, e->modifiers());
  }
  // Left empty so that dragging, releasing and double-clicking cannot make QListWidget select
  // anything on its own.
  void mouseMoveEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent*) override {}
  void mouseDoubleClickEvent(QMouseEvent*) override {}
  // Works out the target row from the control's ListIndex, not from the widget's current row, and
  // then acts as if that row had been clicked.
  void keyPressEvent(QKeyEvent* e) override {
    if (toolkit_.Busy() || list_.ListCount() == 0) return;
    const int at = list_.ListIndex();
    const int last = list_.ListCount() - 1;
    // The number of whole rows in view: 200 pixels at 18 a row make 11. Both max calls guard
    // against a zero divisor and a step of zero.
    const int page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
    int to = at;
    switch (e->key()) {
      // With no current entry (-1), Up goes to the first one, and Down gets there as well by
      // adding 1.
      case Qt::Key_Up: to = at < 0 ? 0 : at - 1; break;
      case Qt::Key_Down: to = at + 1; break;
      case Qt::Key_Home: to = 0; break;
      case Qt::Key_End: to = last; break;
      case Qt::Key_PageUp: to = at - page; break;
      case Qt::Key_PageDown: to = at + page; break;
      case Qt::Key_Space:
        if (at >= 0) Click(at, Qt::ControlModifier);
        return;
      default:
        QListWidget::keyPressEvent(e);
        return;
    }
    // Takes in steps past either end: in a list of 10, PageDown from 8 with a page of 5 gives 13,
    // which becomes 9.
    to = std::clamp(to, 0, last);
    // Only Shift is passed on, so Ctrl with an arrow acts as a plain click instead of toggling the
    // entry.
    Click(to, e->modifiers() & Qt::ShiftModifier);
    scrollToItem(item(to));
  }

 private:
  // Shift is tested first, so it wins when both keys are held.
  void Click(int row, Qt::KeyboardModifiers modifiers) {
    toolkit_.Dispatch([&] {
      if (modifiers & Qt::ShiftModifier) list_.ShiftClickItem(row);
      else if (modifiers & Qt::ControlModifier) list_.CtrlClickItem(row);
      else list_.ClickItem(row);
    });
  }

  ListBox& list_;
  QtToolkit& toolkit_;
};

class ListBoxView : public ControlView {
 public:
  ListBoxView(ListBox& list, QtToolkit& toolkit, QWidget* parent)
      : ControlView(Ref<Control>::Share(&list)), widget_(new ListWidget(list, toolkit, parent)) {
    Adopt(widget_);
    // Read once, when the view is made; SyncContent does not look at the control's mode again.
    widget_->setSelectionMode(list.multiSelect() == MultiSelect::None ? QAbstractItemView::SingleSelection
                                                                       : QAbstractItemView::ExtendedSelection);
    widget_->setUniformItemSizes(true);
  }

 protected:
  void SyncContent() override {
    auto& list = As<ListBox>(control());
    const QSignalBlocker block(widget_);
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(list.ListCount()));
    for (int i = 0; i < list.ListCount(); ++i) entries.push_back(list.List(i));
    // Clearing would lose the scroll position, so the items are made anew only when the texts
    // differ. Selection changes alone go through the loop below.
    if (entries != entries_) {
      entries_ = std::move(entries);
      widget_->clear();
      for (const auto& e : entries_) widget_->addItem(ToQt(e));
    }
    for (int i = 0; i < list.ListCount(); ++i) {
      QListWidgetItem* item = widget_->item(i);
      if (item->isSelected() != list.Selected(i)) item->setSelected(list.Selected(i));
    }
    // NoUpdate moves the current row without touching the selection just set. A ListIndex of -1
    // leaves the current row alone.
    if (list.ListIndex() >= 0) widget_->setCurrentRow(list.ListIndex(), QItemSelectionModel::NoUpdate);
  }

 private:
  ListWidget* widget_;
  std::vector<std::string> entries_;
};

// --- drop-down list ------------------------------------------------------------------------

class ComboBoxView : public ControlView {
 public:
  ComboBoxView(ComboBox& combo, QtToolkit& toolkit, QWidget* parent)
      : ControlView(Ref<Control>::Share(&combo)), widget_(new QComboBox(parent)) {
    Adopt(widget_);
    widget_->setEditable(combo.style() != ComboStyle::DropDownList);
    // Unlike currentIndexChanged, activated is emitted only for the user's choice. The widget
    // shows that choice at once, so Sync takes it back if Dispatch returns false.
    QObject::connect(widget_, &QComboBox::activated, [this, &combo, &toolkit](int index) {
      if (!toolkit.Dispatch([&] { combo.SetListIndex(index); })) Sync();
    });
  }

 protected:
  void SyncContent() override {
    auto& combo = As<ComboBox>(control());
    const QSignalBlocker block(widget_);
    std::vector<std::string> entries;
    for (int i = 0; i < combo.ListCount(); ++i) entries.push_back(combo.List(i));
    if (entries != entries_) {
      entries_ = std::move(entries);
      widget_->clear();
      for (const auto& e : entries_) widget_->addItem(ToQt(e));
    }
    widget_->setCurrentIndex(combo.ListIndex());
    // Must follow setCurrentIndex, which replaces the edit text with the chosen entry's and would
    // wipe out text that is not in the list.
    if (widget_->isEditable()) widget_->setEditText(ToQt(combo.Text()));
  }

 private:
  QComboBox* widget_;
  std::vector<std::string> entries_;
};

// --- bars and the button -------------------------------------------------------------------

class StatusBarView : public ControlView {
 public:
  StatusBarView(StatusBar& bar, QWidget* parent, int client_width, int client_height)
      : ControlView(Ref<Control>::Share(&bar)), bar_(new QStatusBar(parent)),
        client_width_(client_width),
        client_height_(client_height) {
    Adopt(bar_);
    bar_->setSizeGripEnabled(false);
  }
  bool TakesFocus() const override { return false; }

 protected:
  // Docked at the bottom across the whole client area.
  QRect Place() const override {
    // Only the height comes from the control. In a client area 400 pixels high, a bar of 20 sits
    // at y = 380.
    const int height = TwipsToPixels(control().Height());
    return QRect(0, client_height_ - height, client_width_, height);
  }
  void SyncContent() override {
    auto& bar = As<StatusBar>(control());
    // Labels are added or deleted at the end until their number matches, so the existing ones stay
    // and only get new text.
    while (static_cast<int>(panels_.size()) < bar.PanelCount()) {
      auto* panel = new QLabel(bar_);
      panel->setTextFormat(Qt::PlainText);
      panel->setFrameShape(QFrame::Panel);
      panel->setFrameShadow(QFrame::Sunken);
      panel->setObjectName(QStringLiteral("panel%1").arg(panels_.size() + 1));
      bar_->addWidget(panel, 1);
      panels_.push_back(panel);
    }
    while (static_cast<int>(panels_.size()) > bar.PanelCount()) {
      delete panels_.back();
      panels_.pop_back();
    }
    // The control counts panels from 1, the vector from 0.
    for (int i = 1; i <= bar.PanelCount(); ++i) panels_[static_cast<size_t>(i - 1)]->setText(ToQt(bar.PanelText(i)));
  }

 private:
  QStatusBar* bar_;
  std::vector<QLabel*> panels_;
  int client_width_, client_height_;
};

class ProgressBarView : public ControlView {
 public:
  // QProgressBar takes whole numbers while the control's range is in doubles, so the widget runs
  // from 0 to a fixed number of steps.
  static constexpr int kSteps = 1000;
  ProgressBarView(ProgressBar& bar, QWidget* parent)
      : ControlView(Ref<Control>::Share(&bar)), bar_(new QProgressBar(parent)) {
    Adopt(bar_);
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(false);
  }
  bool TakesFocus() const override { return false; }

 protected:
  void SyncContent() override {
    auto& bar = As<ProgressBar>(control());
    // Never zero, because the control refuses a minimum that is not below its maximum.
    const double span = bar.Max() - bar.Min();
    // Adding 0.5 before the cast rounds to the nearest step, as the value is never below the
    // minimum. In a range of 0 to 30, a value of 20 gives 666.67 and so step 667.
    bar_->setValue(static_cast<int>((bar.Value() - bar.Min()) / span * kSteps + 0.5));
  }

 private:
  QProgressBar* bar_;
};

class ButtonView : public ControlView {
 public:
  ButtonView(CommandButton& button, QtToolkit& toolkit, QWidget* parent)
      : ControlView(Ref<Control>::Share(&button)), button_(new QPushButton(parent)) {
    Adopt(button_);
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, [&button, &toolkit] { toolkit.Dispatch([&] { button.Press(); }); });
  }

 protected:
  void SyncContent() override { button_->setText(ToQt(control().Caption())); }

 private:
  QPushButton* button_;
};

}  // namespace

// The view comes back unsynced: the caller must keep it, as it holds the Ref to the control, and
// call Sync. The widget belongs to the window. A new kind needs its view class and a case here.
std::unique_ptr<ControlView> MakeView(Control& c, QWidget* window, QtToolkit& toolkit, int client_width,
                                      int client_height) {
  std::unique_ptr<ControlView> view;
  switch (c.kind()) {
    case ControlKind::Label: view = std::make_unique<LabelView>(As<Label>(c), window); break;
    case ControlKind::TextBox: view = std::make_unique<TextBoxView>(As<TextBox>(c), toolkit, window); break;
    case ControlKind::SpinControl: view = std::make_unique<SpinView>(As<SpinControl>(c), toolkit, window); break;
    case ControlKind::DatePicker: view = std::make_unique<DatePickerView>(As<DatePicker>(c), toolkit, window); break;
    case ControlKind::TreeView: view = std::make_unique<TreeViewView>(As<TreeView>(c), toolkit, window); break;
    case ControlKind::ListBox: view = std::make_unique<ListBoxView>(As<ListBox>(c), toolkit, window); break;
    case ControlKind::ComboBox: view = std::make_unique<ComboBoxView>(As<ComboBox>(c), toolkit, window); break;
    case ControlKind::StatusBar:
      view = std::make_unique<StatusBarView>(As<StatusBar>(c), window, client_width, client_height);
      break;
    case ControlKind::ProgressBar: view = std::make_unique<ProgressBarView>(As<ProgressBar>(c), window); break;
    case ControlKind::CommandButton: view = std::make_unique<ButtonView>(As<CommandButton>(c), toolkit, window); break;
    case ControlKind::ImageList:
    case ControlKind::Form: return nullptr;
  }
  // Lets the widget be found by the control's name, for instance with findChild.
  view->widget()->setObjectName(ToQt(c.Name()));
  // Leaving a widget out of the tab chain is not enough, since a click could still give it the
  // focus.
  if (!view->TakesFocus()) view->widget()->setFocusPolicy(Qt::NoFocus);
  return view;
}

}  // namespace kq::ui::qt
