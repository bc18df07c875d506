#include "platform/ui/boxes.h"

#include "platform/ui/toolkit.h"

namespace kq::ui {

MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                    const std::optional<std::string>& title, int default_button) {
  MessageBoxRequest request{text, title, buttons, icon, default_button};
  return CurrentToolkit().ShowMessageBox(request);
}

std::string InputBox(const std::string& prompt, const std::optional<std::string>& title,
                     const std::string& default_text) {
  InputBoxRequest request{prompt, title, default_text};
  return CurrentToolkit().ShowInputBox(request).value_or(std::string());
}

}  // namespace kq::ui
