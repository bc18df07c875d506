#include "platform/ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <stdexcept>
#include <utility>

#include "platform/basic/runtime_error.h"
#include "platform/ui/qt/form_window.h"
#include "platform/ui/qt/images.h"
#include "platform/ui/qt/screen_units.h"

namespace kq::ui::qt {
namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// A window's picture with a plain title bar above it (the offscreen platform draws no frame
// of its own): icon, caption and the buttons the form has.
QImage WithTitleBar(QWidget& window, const Form& form) {
  const QPixmap client = window.grab();
  const int bar = 26;
  QImage image(client.width() + 2, client.height() + bar + 1, QImage::Format_ARGB32);
  image.fill(QColor(0x6a, 0x8c, 0xc0));
  QPainter p(&image);
  p.drawPixmap(1, bar, client);
  p.drawPixmap(6, (bar - 16) / 2, window.windowIcon().pixmap(16, 16));
  QFont font = window.font();
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(28, 0, image.width() - 100, bar), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  int right = image.width() - 6;
  auto button = [&](const QString& mark) {
    QRect box(right - 20, 4, 20, bar - 8);
    p.setPen(QColor(0x30, 0x40, 0x60));
    p.setBrush(QColor(0xd8, 0xe0, 0xf0));
    p.drawRect(box);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, mark);
    right -= 24;
  };
  button(QStringLiteral("×"));
  if (form.MaxButton()) button(QStringLiteral("□"));
  if (form.MinButton()) button(QStringLiteral("_"));
  return image;
}

void ToFront(QWidget& window) {
  // The offscreen platform has no stacking and says so at every call.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) window.raise();
  window.activateWindow();
}

}  // namespace

QtToolkit::QtToolkit(std::optional<std::string> snapshot) : snapshot_(std::move(snapshot)) {
  qApp->installEventFilter(this);
}

QtToolkit::~QtToolkit() {
  if (qApp) qApp->removeEventFilter(this);
  for (auto& [form, window] : windows_) delete window.data();
}

FormWindow* QtToolkit::WindowOf(const Form& form) const {
  auto it = windows_.find(&form);
  return it == windows_.end() ? nullptr : it->second.data();
}

void QtToolkit::FormShown(Form& form) {
  Toolkit::FormShown(form);
  auto* window = new FormWindow(form, *this);
  windows_[&form] = window;
  // The host has no window of its own here, so "centred on the owner" is centred on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
  }
  window->show();
  ToFront(*window);
}

void QtToolkit::FormToFront(Form& form) {
  Toolkit::FormToFront(form);
  if (FormWindow* window = WindowOf(form)) ToFront(*window);
}

void QtToolkit::FormUnloaded(Form& form) {
  auto it = windows_.find(&form);
  if (it != windows_.end()) {
    if (FormWindow* window = it->second.data()) {
      window->Detach();
      // Later: the unload may come from inside one of the window's own handlers.
      window->deleteLater();
    }
    windows_.erase(it);
  }
  Toolkit::FormUnloaded(form);
  if (loop_ && OpenForms().empty()) loop_->quit();
}

void QtToolkit::ControlChanged(Control& control) {
  const Form* form = control.kind() == ControlKind::Form ? static_cast<Form*>(&control) : control.Parent();
  FormWindow* window = form ? WindowOf(*form) : nullptr;
  if (!window) return;
  window->MarkDirty(control);
  // During an action nothing else runs the loop: what the export reports is drawn now.
  if (busy_ && (control.kind() == ControlKind::StatusBar || control.kind() == ControlKind::ProgressBar)) {
    window->SyncDirty();
    Repaint();
  } else {
    ScheduleSync();
  }
}

void QtToolkit::Repaint() {
  static QElapsedTimer since;
  if (since.isValid() && since.elapsed() < 15) return;
  // Paints and window-system events only: the user's input to the dialogs is dropped by the
  // event filter while busy, so no second action starts.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  since.restart();
}

void QtToolkit::ScheduleSync() {
  if (sync_scheduled_) return;
  sync_scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    sync_scheduled_ = false;
    for (auto& [form, window] : windows_)
      if (window) window->SyncDirty();
  });
}

void QtToolkit::SyncAll() {
  for (auto& [form, window] : windows_)
    if (window) window->SyncAll();
}

bool QtToolkit::Dispatch(const std::function<void()>& action) {
  if (busy_) return false;
  ++busy_;
  std::optional<std::string> failure;
  try {
    action();
  } catch (const RuntimeError& e) {
    failure = std::to_string(e.number()) + ":" + e.description();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure) {
    MessageBoxRequest box;
    box.text = *failure;
    box.icon = MsgBoxIcon::Critical;
    ShowMessageBox(box);
  }
  --busy_;
  SyncAll();
  if (afterAction_) afterAction_();
  return true;
}

bool QtToolkit::eventFilter(QObject* watched, QEvent* event) {
  if (busy_ && IsUserInput(event->type()) && watched->isWidgetType()) {
    QWidget* window = static_cast<QWidget*>(watched)->window();
    for (auto& [form, w] : windows_)
      if (w.data() == window) return true;
  }
  return QObject::eventFilter(watched, event);
}

void QtToolkit::RunUntilClosed(const std::function<void()>& afterAction) {
  afterAction_ = afterAction;
  if (OpenForms().empty()) return;
  QEventLoop loop;
  loop_ = &loop;
  if (snapshot_) QTimer::singleShot(0, this, [this] { TakeSnapshot(); });
  loop.exec();
  loop_ = nullptr;
  afterAction_ = nullptr;
  if (snapshot_error_) throw std::runtime_error(*std::exchange(snapshot_error_, std::nullopt));
}

void QtToolkit::TakeSnapshot() {
  SyncAll();
  QCoreApplication::processEvents();
  auto forms = OpenForms();
  if (!forms.empty())
    if (FormWindow* window = WindowOf(*forms.back())) {
      if (!WithTitleBar(*window, window->form()).save(ToQt(*snapshot_), "PNG"))
        snapshot_error_ = "cannot write the picture " + *snapshot_;
    }
  for (const Ref<Form>& form : forms) Dispatch([&] { form->Unload(); });
}

QWidget* QtToolkit::BoxParent() const {
  auto forms = OpenForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (FormWindow* window = WindowOf(**it)) return window;
  return nullptr;
}

std::string QtToolkit::DefaultTitle() const {
  // A box without a title of its own names the report whose dialog it stands over (the
  // dialog's caption), which tells the person more than the library that shows it.
  auto forms = OpenForms();
  if (!forms.empty() && !forms.back()->Caption().empty()) return forms.back()->Caption();
  if (!forms.empty() && !forms.back()->Owner().empty()) return forms.back()->Owner();
  return FromQt(QCoreApplication::applicationName());
}

}  // namespace kq::ui::qt
