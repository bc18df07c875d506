#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/toolkit.h"

class QEventLoop;
class QWidget;

namespace kq::ui::qt {

class FormWindow;

// The toolkit on Qt Widgets: every shown form gets a window built from its controls, which
// follow the controls' state; the user's clicks and keys go to the controls' own actions
// (Press, ClickItem, PressKey, ...), so the dialog sees the same events as under the
// headless toolkit. Boxes are Qt's modal dialogs over the frontmost form.
//
// Everything stays on the UI thread. While an action of the user runs (an export included),
// a second one is refused, and changes of the status bar and the progress bar repaint the
// window at once.
class QtToolkit : public QObject, public Toolkit {
 public:
  // Needs a QApplication. `snapshot`: RunUntilClosed saves the frontmost window as a PNG
  // there once it is painted, then unloads the forms (screenshots and smoke runs).
  explicit QtToolkit(std::optional<std::string> snapshot = std::nullopt);
  ~QtToolkit() override;

  MsgBoxResult ShowMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowInputBox(const InputBoxRequest& request) override;
  std::optional<int> ShowChoice(const ChoiceRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const SaveFileRequest& request) override;
  void ShowPages(const std::string& title, const std::vector<std::string>& imageFiles) override;

  void FormShown(Form& form) override;
  void FormToFront(Form& form) override;
  void FormUnloaded(Form& form) override;
  void ControlChanged(Control& control) override;
  void RunUntilClosed(const std::function<void()>& afterAction) override;

  // Runs one action of the user on the model. Refused (returns false) while another runs;
  // an error that escapes the dialog's handler is shown as "number: description".
  bool Dispatch(const std::function<void()>& action);
  bool Busy() const { return busy_ > 0; }

  // The window of a shown form, or nullptr.
  FormWindow* WindowOf(const Form& form) const;
  // Brings every window up to date with its controls now.
  void SyncAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BoxParent() const;
  std::string DefaultTitle() const;
  void ScheduleSync();
  void Repaint();
  void TakeSnapshot();

  std::map<const Form*, QPointer<FormWindow>> windows_;
  std::function<void()> afterAction_;
  std::optional<std::string> snapshot_;
  std::optional<std::string> snapshot_error_;
  QEventLoop* loop_ = nullptr;  // RunUntilClosed's, while it runs
  int busy_ = 0;
  bool sync_scheduled_ = false;
};

}  // namespace kq::ui::qt
