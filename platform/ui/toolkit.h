#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"

namespace kq::ui {

// What puts dialogs in front of a person (or a script). The host chooses one for the process
// (SetCurrentToolkit); until it does, a headless toolkit answers every box with its default.
// The toolkit also keeps the forms shown modelessly, so that the host can find a plug-in's
// open dialog by name and drive it.
class KQ_API Toolkit {
 public:
  virtual ~Toolkit();

  // Modal: returns the button pressed.
  virtual MsgBoxResult ShowMessageBox(const MessageBoxRequest& request) = 0;
  // Modal: returns the text entered, or nullopt when the box was cancelled.
  virtual std::optional<std::string> ShowInputBox(const InputBoxRequest& request) = 0;
  // Shows a print preview of the named workbook and returns when it is closed. The default
  // returns at once.
  virtual void ShowPrintPreview(const std::string& workbookName);
  // Modal: the position of the choice taken, or nullopt when the box was closed without one.
  // The default takes the default choice.
  virtual std::optional<int> ShowChoice(const ChoiceRequest& request);
  // Modal: the path chosen, or nullopt when cancelled. The default takes the suggestion.
  virtual std::optional<std::string> ChooseSaveFile(const SaveFileRequest& request);
  // Shows page images (a printed preview, one file each) and returns when they are closed.
  // The default returns at once.
  virtual void ShowPages(const std::string& title, const std::vector<std::string>& imageFiles);

  // Something a front end draws of a control on a shown form changed (Control::NotifyChanged).
  virtual void ControlChanged(Control& control);
  // Runs the message loop until no form is open, calling `afterAction` after each action of
  // the user that reached a form. A toolkit without a loop of its own returns at once.
  virtual void RunUntilClosed(const std::function<void()>& afterAction);

  // Called by Form::Show, Form::BringToFront and Form::Unload; a front end that draws forms
  // overrides them and calls these base versions too.
  virtual void FormShown(Form& form);
  virtual void FormToFront(Form& form);
  virtual void FormUnloaded(Form& form);

  // The open forms, the one most recently shown or brought to the front last.
  std::vector<Ref<Form>> OpenForms() const { return openForms_; }
  // The frontmost open form with this name (ignoring case), or nullptr; with an owner, only
  // a form of that owner (exact).
  Form* FindOpenForm(const std::string& name) const;
  Form* FindOpenForm(const std::string& name, const std::string& owner) const;

 private:
  std::vector<Ref<Form>> openForms_;
};

// The process-wide toolkit. Setting nullptr goes back to a fresh built-in headless one.
// Change it only while no form is open: a form reports its unloading to the current one.
KQ_API Toolkit& CurrentToolkit();
KQ_API void SetCurrentToolkit(std::shared_ptr<Toolkit> toolkit);

}  // namespace kq::ui
