/*
 * Maps a set of buttons to its members in display order, and finds the default by position in that
 * same list, so the order in ButtonsOf decides which button a default position means.
 */
#include "platform/ui/message_box.h"

namespace kq::ui {

std::vector<MsgBoxResult> ButtonsOf(MsgBoxButtons buttons) {
  using R = MsgBoxResult;
  switch (buttons) {
    case MsgBoxButtons::OKOnly: return {R::OK};
    case MsgBoxButtons::OKCancel: return {R::OK, R::Cancel};
    case MsgBoxButtons::AbortRetryIgnore: return {R::Abort, R::Retry, R::Ignore};
    case MsgBoxButtons::YesNoCancel: return {R::Yes, R::No, R::Cancel};
    case MsgBoxButtons::YesNo: return {R::Yes, R::No};
    case MsgBoxButtons::RetryCancel: return {R::Retry, R::Cancel};
  }
  // Reached only by a value outside the enum. The list is thus never empty, which DefaultButtonOf
  // needs for front().
  return {R::OK};
}

MsgBoxResult DefaultButtonOf(const MessageBoxRequest& request) {
  auto buttons = ButtonsOf(request.buttons);
  if (request.defaultButton < 1 || request.defaultButton > static_cast<int>(buttons.size()))
    return buttons.front();
  // Positions count from 1: position 2 on YesNoCancel reads index 1, which is No.
  return buttons[static_cast<size_t>(request.defaultButton - 1)];
}

const char* ButtonName(MsgBoxResult button) {
  switch (button) {
    case MsgBoxResult::OK: return "OK";
    case MsgBoxResult::Cancel: return "Cancel";
    case MsgBoxResult::Abort: return "Abort";
    case MsgBoxResult::Retry: return "Retry";
    case MsgBoxResult::Ignore: return "Ignore";
    case MsgBoxResult::Yes: return "Yes";
    case MsgBoxResult::No: return "No";
  }
  return "?";
}

}  // namespace kq::ui
