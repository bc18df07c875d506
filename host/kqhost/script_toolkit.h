#pragma once
#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "host/kqhost/script_line.h"
#include "platform/ui/headless_toolkit.h"

namespace kq::host {

// The headless toolkit of a scripted run: boxes take the script's answers in the order they
// were queued (a message box the first queued button, an input box the first queued text,
// cancel or ok), and every box and answer is printed as an event.
class ScriptToolkit : public ui::HeadlessToolkit {
 public:
  // `beforeBox` runs before a box is printed (the run reports a changed status first).
  ScriptToolkit(std::ostream& out, std::function<void()> beforeBox)
      : out_(out), beforeBox_(std::move(beforeBox)) {}

  // An answer word: ok, cancel, yes, no, abort, retry, ignore name a button of a message box
  // (cancel and ok also answer an input box: cancel it, accept its default); any other word,
  // or any quoted word, is the text typed into an input box.
  void QueueAnswer(ScriptWord answer) { answers_.push_back(std::move(answer)); }
  size_t PendingAnswers() const { return answers_.size(); }

  ui::MsgBoxResult ShowMessageBox(const ui::MessageBoxRequest& request) override;
  std::optional<std::string> ShowInputBox(const ui::InputBoxRequest& request) override;

 private:
  std::ostream& out_;
  std::function<void()> beforeBox_;
  std::deque<ScriptWord> answers_;
};

// "OK", "OK/Cancel", "Yes/No/Cancel", ...
std::string ButtonsText(ui::MsgBoxButtons buttons);
// "none", "critical", "question", "exclamation", "information".
std::string IconText(ui::MsgBoxIcon icon);

}  // namespace kq::host
