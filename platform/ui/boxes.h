#pragma once
#include <optional>
#include <string>

#include "platform/basic/api.h"
#include "platform/ui/message_box.h"

namespace kq::ui {

// The runtime's MsgBox, answered by the current toolkit. A title of nullopt is "no title of
// the caller's own".
KQ_API MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons = MsgBoxButtons::OKOnly,
                           MsgBoxIcon icon = MsgBoxIcon::None,
                           const std::optional<std::string>& title = std::nullopt,
                           int defaultButton = 1);

// The runtime's InputBox: the text entered, or "" when the user cancels (as the original
// does, so an empty answer and Cancel look the same to the caller).
KQ_API std::string InputBox(const std::string& prompt,
                            const std::optional<std::string>& title = std::nullopt,
                            const std::string& defaultText = "");

}  // namespace kq::ui
