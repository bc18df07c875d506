#pragma once
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/toolkit.h"

namespace kq::ui {

// One box the headless toolkit showed, as a script or a test inspects it.
struct KQ_API ShownBox {
  enum class Kind { Message, Input };
  enum class Answered {
    Scripted,       // the next queued answer was taken
    Default,        // nothing was queued: default button or default text
    RefusedScript,  // the queued button is not on this box; it was used up, the default taken
  };

  Kind kind = Kind::Message;
  std::optional<std::string> title;
  std::string text;  // the message, or the input box's prompt
  MsgBoxButtons buttons = MsgBoxButtons::OKOnly;
  MsgBoxIcon icon = MsgBoxIcon::None;
  int defaultButton = 1;
  std::string defaultText;             // input boxes
  MsgBoxResult button = MsgBoxResult::OK;  // message boxes: the button pressed
  std::optional<std::string> input;     // input boxes: the text, nullopt for Cancel
  Answered answered = Answered::Default;
};

// Answers boxes from queues of scripted answers, one queue per kind of box, and records
// every box it shows. With nothing queued a message box takes its default button and an
// input box returns its default text.
class KQ_API HeadlessToolkit : public Toolkit {
 public:
  void QueueButton(MsgBoxResult button) { buttons_.push_back(button); }
  void QueueInput(std::string text) { inputs_.push_back(std::move(text)); }
  void QueueInputCancel() { inputs_.push_back(std::nullopt); }
  size_t PendingButtons() const { return buttons_.size(); }
  size_t PendingInputs() const { return inputs_.size(); }

  MsgBoxResult ShowMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::string> ShowInputBox(const InputBoxRequest& request) override;
  void ShowPrintPreview(const std::string& workbookName) override;

  const std::vector<ShownBox>& Shown() const { return shown_; }
  const std::vector<std::string>& PrintPreviews() const { return previews_; }
  void ClearRecord();

 private:
  std::deque<MsgBoxResult> buttons_;
  std::deque<std::optional<std::string>> inputs_;
  std::vector<ShownBox> shown_;
  std::vector<std::string> previews_;
};

}  // namespace kq::ui
