/*
 * Both functions pack their arguments into a request and pass it to the current toolkit, whose
 * answer they return.
 */
#include "platform/ui/boxes.h"

#include "platform/ui/toolkit.h"

namespace kq::ui {

MsgBoxResult MsgBox(const std::string& text, MsgBoxButtons buttons, MsgBoxIcon icon,
                    const std::optional<std::string>& title, int defaultButton) {
  MessageBoxRequest request{text, title, buttons, icon, defaultButton};
  return CurrentToolkit().ShowMessageBox(request);
}

std::string InputBox(const std::string& prompt, const std::optional<std::string>& title,
                     const std::string& defaultText) {
  InputBoxRequest request{prompt, title, defaultText};
  // A toolkit answer of nullopt becomes an empty string here.
  return CurrentToolkit().ShowInputBox(request).value_or(std::string());
}

}  // namespace kq::ui
