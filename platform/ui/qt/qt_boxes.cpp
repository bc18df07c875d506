// The modal boxes of the Qt toolkit, over the frontmost dialog.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <map>

#include "platform/ui/edition.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/screen_units.h"

namespace kq::ui::qt {
namespace {

// The system's own words on its buttons, in the edition the dialogs show.
QString ButtonCaption(MsgBoxResult button) {
  // Read at each call, so a box follows the edition current when it opens. Only OK, Retry and
  // Ignore differ between the two.
  const bool traditional = CurrentEdition() == Edition::Traditional;
  switch (button) {
    case MsgBoxResult::OK: return traditional ? QStringLiteral("確定") : QStringLiteral("确定");
    case MsgBoxResult::Cancel: return QStringLiteral("取消");
    case MsgBoxResult::Abort: return QStringLiteral("中止");
    case MsgBoxResult::Retry: return traditional ? QStringLiteral("重試") : QStringLiteral("重试");
    case MsgBoxResult::Ignore: return traditional ? QStringLiteral("略過") : QStringLiteral("忽略");
    // The ampersand makes Y the button's Alt shortcut; Qt does not show it as text.
    case MsgBoxResult::Yes: return QStringLiteral("是(&Y)");
    case MsgBoxResult::No: return QStringLiteral("否(&N)");
  }
  return QString();
}

// Roles let Qt order the buttons by platform custom and find an escape button. They do not carry
// the answer, so Abort, Retry and Ignore can share ActionRole.
QMessageBox::ButtonRole RoleOf(MsgBoxResult button) {
  switch (button) {
    case MsgBoxResult::OK: return QMessageBox::AcceptRole;
    case MsgBoxResult::Yes: return QMessageBox::YesRole;
    case MsgBoxResult::No: return QMessageBox::NoRole;
    case MsgBoxResult::Cancel: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
  }
}

QMessageBox::Icon IconOf(MsgBoxIcon icon) {
  switch (icon) {
    case MsgBoxIcon::Critical: return QMessageBox::Critical;
    case MsgBoxIcon::Question: return QMessageBox::Question;
    case MsgBoxIcon::Exclamation: return QMessageBox::Warning;
    case MsgBoxIcon::Information: return QMessageBox::Information;
    case MsgBoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// The buttons carry our own captions instead of being Qt's standard ones, so the answer is found
// by looking up the clicked widget in a map filled while the buttons are added.
MsgBoxResult QtToolkit::ShowMessageBox(const MessageBoxRequest& request) {
  QMessageBox box(BoxParent());
  box.setObjectName(QStringLiteral("MsgBox"));
  box.setWindowTitle(ToQt(request.title.value_or(DefaultTitle())));
  // Without this Qt guesses the format, and a message that looks like markup would be rendered
  // instead of shown as written.
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQt(request.text));
  box.setIcon(IconOf(request.icon));
  std::map<QAbstractButton*, MsgBoxResult> results;
  QAbstractButton* escape = nullptr;
  for (MsgBoxResult button : ButtonsOf(request.buttons)) {
    QPushButton* b = box.addButton(ButtonCaption(button), RoleOf(button));
    b->setObjectName(QString::fromLatin1(ButtonName(button)));
    results[b] = button;
    // Escape: Cancel where there is one, else the only button.
    if (button == MsgBoxResult::Cancel || ButtonsOf(request.buttons).size() == 1) escape = b;
  }
  // Used twice: to pick the button that Enter presses, and as the last resort when the box closes
  // with no known button.
  const MsgBoxResult fallback = DefaultButtonOf(request);
  for (auto& [b, result] : results)
    if (result == fallback) box.setDefaultButton(static_cast<QPushButton*>(b));
  // With Yes and No but no Cancel this stays unset, and Qt's own rule applies: a sole button with
  // the No role answers Escape. Several buttons that all have ActionRole give Escape nothing to
  // press.
  if (escape) box.setEscapeButton(escape);
  box.exec();
  // clickedButton() may be null. The map holds no null key, so the lookup misses and the escape
  // button's result is used, or the default one if there is none.
  auto it = results.find(box.clickedButton());
  if (it != results.end()) return it->second;
  return escape ? results[escape] : fallback;
}

std::optional<std::string> QtToolkit::ShowInputBox(const InputBoxRequest& request) {
  QInputDialog box(BoxParent());
  box.setObjectName(QStringLiteral("InputBox"));
  box.setWindowTitle(ToQt(request.title.value_or(DefaultTitle())));
  box.setInputMode(QInputDialog::TextInput);
  box.setLabelText(ToQt(request.prompt));
  box.setTextValue(ToQt(request.defaultText));
  box.setOkButtonText(ButtonCaption(MsgBoxResult::OK));
  box.setCancelButtonText(ButtonCaption(MsgBoxResult::Cancel));
  // Cancelling gives nullopt, while OK on an emptied field gives an empty string, so callers can
  // tell the two apart.
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(box.textValue());
}

// Returns the zero-based position of the pressed button in request.choices; the buttons vector
// keeps the same order, so its index is the answer.
std::optional<int> QtToolkit::ShowChoice(const ChoiceRequest& request) {
  QMessageBox box(BoxParent());
  box.setObjectName(QStringLiteral("ChoiceBox"));
  box.setWindowTitle(ToQt(request.title.value_or(DefaultTitle())));
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQt(request.text));
  box.setIcon(QMessageBox::Question);
  std::vector<QPushButton*> buttons;
  for (size_t i = 0; i < request.choices.size(); ++i) {
    QPushButton* b = box.addButton(ToQt(request.choices[i]), QMessageBox::ActionRole);
    b->setObjectName(QStringLiteral("choice%1").arg(i));
    buttons.push_back(b);
  }
  // An index outside the list, such as -1 or 3 with three choices, is ignored and Qt picks the
  // default button itself.
  if (request.defaultChoice >= 0 && request.defaultChoice < static_cast<int>(buttons.size()))
    box.setDefaultButton(buttons[static_cast<size_t>(request.defaultChoice)]);
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  // Reached when the button that closed the box is not one of the choices, as with an empty list,
  // where Qt adds an OK button of its own.
  return std::nullopt;
}

std::optional<std::string> QtToolkit::ChooseSaveFile(const SaveFileRequest& request) {
  QFileDialog dialog(BoxParent(), ToQt(request.title.value_or(DefaultTitle())), ToQt(request.suggestedPath),
                     ToQt(request.filter));
  dialog.setObjectName(QStringLiteral("SaveFile"));
  // Save mode accepts the name of a file that does not exist yet, and by default asks before an
  // existing one is chosen.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Keeps the box an ordinary Qt widget, styled and named like the others, instead of handing over
  // to the desktop's dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.selectFile(ToQt(request.suggestedPath));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromQt(dialog.selectedFiles().front());
}

void QtToolkit::ShowPages(const std::string& title, const std::vector<std::string>& imageFiles) {
  QDialog dialog(BoxParent());
  dialog.setObjectName(QStringLiteral("Preview"));
  dialog.setWindowTitle(ToQt(title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* scroll = new QScrollArea(&dialog);
  auto* pages = new QWidget(scroll);
  auto* column = new QVBoxLayout(pages);
  for (const std::string& file : imageFiles) {
    auto* page = new QLabel(pages);
    // A file that cannot be loaded gives a null pixmap, so its page shows as an empty frame and
    // the others still appear.
    page->setPixmap(QPixmap(ToQt(file)));
    page->setFrameShape(QFrame::Box);
    column->addWidget(page, 0, Qt::AlignHCenter);
  }
  // Must follow the loop: the scroll area is not set to resize its widget, so the column takes its
  // size from the labels it holds at this moment.
  scroll->setWidget(pages);
  scroll->setBackgroundRole(QPalette::Dark);
  layout->addWidget(scroll);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // Close has the reject role, so pressing it emits rejected; this connection is what ends exec().
  QObject::connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(close);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Multiplies before dividing to keep integer precision: an area of 1920 by 1080 gives 1440 by
    // 972.
    dialog.resize(area.width() * 3 / 4, area.height() * 9 / 10);
  }
  dialog.exec();
}

}  // namespace kq::ui::qt
