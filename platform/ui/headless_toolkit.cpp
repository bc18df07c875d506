/*
 * Answers boxes without a screen: a request takes the next scripted answer from the queue for its
 * kind, or else the box's default, and is recorded together with how it was answered. Clearing the
 * record leaves the queues alone, so unused answers carry over to later boxes.
 */
#include "platform/ui/headless_toolkit.h"

#include <algorithm>

namespace kq::ui {

MsgBoxResult HeadlessToolkit::ShowMessageBox(const MessageBoxRequest& request) {
  ShownBox box;
  box.kind = ShownBox::Kind::Message;
  box.title = request.title;
  box.text = request.text;
  box.buttons = request.buttons;
  box.icon = request.icon;
  box.defaultButton = request.defaultButton;
  box.button = DefaultButtonOf(request);
  box.answered = ShownBox::Answered::Default;
  if (!buttons_.empty()) {
    MsgBoxResult scripted = buttons_.front();
    buttons_.pop_front();
    auto offered = ButtonsOf(request.buttons);
    // A queued Yes on an OKCancel box is not among its buttons, so box.button keeps the default
    // set above.
    if (std::find(offered.begin(), offered.end(), scripted) != offered.end()) {
      box.button = scripted;
      box.answered = ShownBox::Answered::Scripted;
    } else {
      box.answered = ShownBox::Answered::RefusedScript;
    }
  }
  shown_.push_back(box);
  return box.button;
}

std::optional<std::string> HeadlessToolkit::ShowInputBox(const InputBoxRequest& request) {
  ShownBox box;
  box.kind = ShownBox::Kind::Input;
  box.title = request.title;
  box.text = request.prompt;
  box.buttons = MsgBoxButtons::OKCancel;
  box.defaultText = request.defaultText;
  box.input = request.defaultText;
  box.answered = ShownBox::Answered::Default;
  if (!inputs_.empty()) {
    box.input = inputs_.front();
    inputs_.pop_front();
    box.answered = ShownBox::Answered::Scripted;
  }
  // A queued cancel is an entry holding nullopt, unlike an empty queue, which yields the default
  // text and OK.
  box.button = box.input ? MsgBoxResult::OK : MsgBoxResult::Cancel;
  shown_.push_back(box);
  return box.input;
}

void HeadlessToolkit::ShowPrintPreview(const std::string& workbookName) {
  previews_.push_back(workbookName);
}

void HeadlessToolkit::ClearRecord() {
  shown_.clear();
  previews_.clear();
}

}  // namespace kq::ui
