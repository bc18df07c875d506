#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/api.h"

namespace kq::ui {

// The buttons of a message box, numbered as the original runtime numbers them.
enum class MsgBoxButtons {
  OKOnly = 0,
  OKCancel = 1,
  AbortRetryIgnore = 2,
  YesNoCancel = 3,
  YesNo = 4,
  RetryCancel = 5,
};
enum class MsgBoxIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
// The button pressed.
enum class MsgBoxResult { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct KQ_API MessageBoxRequest {
  std::string text;
  // nullopt: no title of the caller's own; the toolkit shows the application's name.
  std::optional<std::string> title;
  MsgBoxButtons buttons = MsgBoxButtons::OKOnly;
  MsgBoxIcon icon = MsgBoxIcon::None;
  int defaultButton = 1;  // 1 to 3, the position of the button that Enter presses
};

struct KQ_API InputBoxRequest {
  std::string prompt;
  std::optional<std::string> title;  // as for a message box
  std::string defaultText;
};

// A box of named actions ("Save", "Open", ...), for what the runtime's boxes cannot ask.
struct KQ_API ChoiceRequest {
  std::string text;
  std::optional<std::string> title;
  std::vector<std::string> choices;  // in display order
  int defaultChoice = 0;            // position in `choices`
};

// Where to save a file.
struct KQ_API SaveFileRequest {
  std::optional<std::string> title;
  std::string suggestedPath;
  std::string filter;  // "Excel 97-2003 (*.xls)"; empty for every file
};

// The buttons of `buttons` in display order ({OK, Cancel} for OKCancel).
KQ_API std::vector<MsgBoxResult> ButtonsOf(MsgBoxButtons buttons);
// The button that the default position names; the first when the position is out of range.
KQ_API MsgBoxResult DefaultButtonOf(const MessageBoxRequest& request);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No".
KQ_API const char* ButtonName(MsgBoxResult button);

}  // namespace kq::ui
