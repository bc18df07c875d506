#pragma once
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/basic/unknown.h"
#include "platform/ui/form.h"
#include "platform/ui/qt/control_views.h"

namespace kq::ui::qt {

class QtToolkit;

// The window of one shown form: its client area at the form's size, one view per control
// in the layout's order (which is the tab order), and the form's caption, border, buttons,
// font and icon.
class FormWindow : public QWidget {
 public:
  FormWindow(Form& form, QtToolkit& toolkit);
  ~FormWindow() override;

  Form& form() const { return *form_; }
  // The view of a control of the form, or nullptr.
  ControlView* ViewOf(const Control& control) const;
  QWidget* WidgetOf(const std::string& control_name) const;

  // The form's own settings and every view.
  void SyncAll();
  void MarkDirty(const Control& control);
  void SyncDirty();
  // The form went: the window no longer reaches its controls and closes without asking.
  void Detach();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void SyncForm();

  Ref<Form> form_;
  QtToolkit& toolkit_;
  std::vector<std::unique_ptr<ControlView>> views_;
  std::map<const Control*, ControlView*> by_control_;
  bool form_dirty_ = false;
  bool detached_ = false;
};

}  // namespace kq::ui::qt
