/*
 * Builds the top-level window for a form and keeps it in step with the form and its controls. The
 * constructor makes the views, chains their tab order and syncs them once. After that, MarkDirty
 * notes what changed and SyncDirty redraws just that, while SyncAll redraws everything. Detach
 * ends this for good: later syncs do nothing, and a close is accepted without asking the form.
 */
#include "platform/ui/qt/form_window.h"

#include <QCloseEvent>

#include "platform/ui/qt/images.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/screen_units.h"

namespace kq::ui::qt {
namespace {

Qt::WindowFlags FlagsOf(const Form& form) {
  // CustomizeWindowHint turns off Qt's default title bar buttons, so minimize and maximize appear
  // only if the form asks for them.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (form.MinButton()) flags |= Qt::WindowMinimizeButtonHint;
  if (form.MaxButton()) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

}  // namespace

FormWindow::FormWindow(Form& form, QtToolkit& toolkit)
    : QWidget(nullptr, FlagsOf(form)), form_(Ref<Form>::Share(&form)), toolkit_(toolkit) {
  setObjectName(ToQt(form.Name()));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFont(FontWithCjkFallback(form.FontName(), form.FontSize()));
  setWindowIcon(WindowIcon(form.Icon()));
  const int width = TwipsToPixels(form.Width()), height = TwipsToPixels(form.Height());
  SyncForm();
  for (const Ref<Control>& c : form.Controls()) {
    auto view = MakeView(*c, this, toolkit, width, height);
    if (!view) continue;
    // The map holds plain pointers; they stay good as views_ grows, because only the unique_ptrs
    // move.
    by_control_[c.get()] = view.get();
    views_.push_back(std::move(view));
  }
  QWidget* previous = nullptr;
  for (const auto& view : views_) {
    if (!view->TakesFocus()) continue;
    if (previous) setTabOrder(previous, view->widget());
    previous = view->widget();
  }
  for (const auto& view : views_) view->Sync();
}

// The views are destroyed first, then QWidget deletes their widgets as its children.
FormWindow::~FormWindow() = default;

void FormWindow::SyncForm() {
  form_dirty_ = false;
  const Form& f = *form_;
  setWindowTitle(ToQt(f.Caption()));
  const QSize client(TwipsToPixels(f.Width()), TwipsToPixels(f.Height()));
  if (f.borderStyle() == BorderStyle::Sizable) {
    // setFixedSize sets both limits, so they must be lifted before a sizable form can be resized.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (size() != client) resize(client);
  } else if (size() != client || minimumSize() != client || maximumSize() != client) {
    // A fixed border: the size is the layout's and the user cannot change it.
    setFixedSize(client);
  }
  // Disabling the window disables its children too; on enabling, those disabled by their own
  // control stay so.
  setEnabled(f.Enabled());
}

ControlView* FormWindow::ViewOf(const Control& control) const {
  auto it = by_control_.find(&control);
  return it == by_control_.end() ? nullptr : it->second;
}

QWidget* FormWindow::WidgetOf(const std::string& control_name) const {
  Control* c = form_->FindControl(control_name);
  ControlView* view = c ? ViewOf(*c) : nullptr;
  return view ? view->widget() : nullptr;
}

void FormWindow::SyncAll() {
  if (detached_) return;
  SyncForm();
  for (const auto& view : views_) view->Sync();
}

void FormWindow::MarkDirty(const Control& control) {
  // A control without a view, such as an image list, is passed over.
  if (&control == form_.get()) form_dirty_ = true;
  else if (ControlView* view = ViewOf(control)) view->dirty = true;
}

void FormWindow::SyncDirty() {
  if (detached_) return;
  if (form_dirty_) SyncForm();
  for (const auto& view : views_)
    if (view->dirty) view->Sync();
}

void FormWindow::Detach() {
  detached_ = true;
  hide();
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The close box is the dialog's own: the form decides (its unload step runs, a handler may
  // keep it), and the window goes when the form has gone.
  e->ignore();
  if (detached_) {
    e->accept();
    return;
  }
  toolkit_.Dispatch([this] { form_->Unload(); });
}

}  // namespace kq::ui::qt
