/*
 * Answers message boxes and input boxes from one shared queue of script words, printing every box
 * and its answer as events. Each Show method takes the first queued word that suits its kind of
 * box and leaves the others in place, so the two kinds can be queued in any relative order. The
 * chosen word is passed to the HeadlessToolkit base, and the printed answer is what the base
 * returned, not what was queued.
 */
#include "host/kqhost/script_toolkit.h"

#include <optional>

namespace kq::host {
namespace {

// Quoting turns a button word into plain text, so a quoted cancel can be typed into an input box.
// The comparison is case-sensitive: an unquoted OK is text as well.
std::optional<ui::MsgBoxResult> ButtonWord(const ScriptWord& w) {
  if (w.quoted) return std::nullopt;
  static const std::pair<const char*, ui::MsgBoxResult> words[] = {
      {"ok", ui::MsgBoxResult::OK},       {"cancel", ui::MsgBoxResult::Cancel},
      {"yes", ui::MsgBoxResult::Yes},     {"no", ui::MsgBoxResult::No},
      {"abort", ui::MsgBoxResult::Abort}, {"retry", ui::MsgBoxResult::Retry},
      {"ignore", ui::MsgBoxResult::Ignore}};
  for (const auto& [word, button] : words)
    if (w.text == word) return button;
  return std::nullopt;
}

}  // namespace

std::string ButtonsText(ui::MsgBoxButtons buttons) {
  std::string text;
  for (ui::MsgBoxResult b : ui::ButtonsOf(buttons)) text += (text.empty() ? "" : "/") + std::string(ui::ButtonName(b));
  return text;
}

std::string IconText(ui::MsgBoxIcon icon) {
  switch (icon) {
    case ui::MsgBoxIcon::Critical: return "critical";
    case ui::MsgBoxIcon::Question: return "question";
    case ui::MsgBoxIcon::Exclamation: return "exclamation";
    case ui::MsgBoxIcon::Information: return "information";
    case ui::MsgBoxIcon::None: break;
  }
  return "none";
}

ui::MsgBoxResult ScriptToolkit::ShowMessageBox(const ui::MessageBoxRequest& request) {
  if (beforeBox_) beforeBox_();
  out_ << "msgbox: " << EscapeForEvent(request.title.value_or("")) << " | "
       << EscapeForEvent(request.text) << " | " << ButtonsText(request.buttons) << " | "
       << IconText(request.icon) << "\n";
  // The first queued button; texts wait for an input box.
  std::optional<ui::MsgBoxResult> button;
  // With "May" and then yes queued, a message box takes yes and "May" stays at the front for the
  // next input box.
  for (auto it = answers_.begin(); it != answers_.end(); ++it) {
    if ((button = ButtonWord(*it))) {
      answers_.erase(it);
      break;
    }
  }
  // The word has already left the queue, so a button this box does not have is used up too and
  // will not answer a later box.
  if (button) QueueButton(*button);
  ui::MsgBoxResult result = HeadlessToolkit::ShowMessageBox(request);
  out_ << "answered: " << ui::ButtonName(result);
  if (!button) out_ << " (default, nothing queued)";
  else if (Shown().back().answered == ui::ShownBox::Answered::RefusedScript)
    out_ << " (default; the queued " << ui::ButtonName(*button) << " is not on this box)";
  out_ << "\n";
  return result;
}

std::optional<std::string> ScriptToolkit::ShowInputBox(const ui::InputBoxRequest& request) {
  if (beforeBox_) beforeBox_();
  out_ << "inputbox: " << EscapeForEvent(request.title.value_or("")) << " | "
       << EscapeForEvent(request.prompt) << " | " << EscapeForEvent(request.defaultText) << "\n";
  // The first queued text, cancel or ok; other buttons wait for a message box.
  std::optional<ScriptWord> answer;
  for (auto it = answers_.begin(); it != answers_.end(); ++it) {
    auto b = ButtonWord(*it);
    if (!b || b == ui::MsgBoxResult::Cancel || b == ui::MsgBoxResult::OK) {
      answer = *it;
      answers_.erase(it);
      break;
    }
  }
  std::optional<ui::MsgBoxResult> button = answer ? ButtonWord(*answer) : std::nullopt;
  // An ok queues nothing in the base, which then falls back to the box's default text.
  if (answer && !button) QueueInput(answer->text);
  else if (button == ui::MsgBoxResult::Cancel) QueueInputCancel();
  std::optional<std::string> result = HeadlessToolkit::ShowInputBox(request);
  // Typed text is printed in quotes, which keeps a typed "cancel" apart from a cancelled box.
  out_ << "answered: " << (result ? "\"" + EscapeForEvent(*result) + "\"" : std::string("cancel"));
  if (!answer) out_ << " (default, nothing queued)";
  else if (button == ui::MsgBoxResult::OK) out_ << " (default)";
  out_ << "\n";
  return result;
}

}  // namespace kq::host
