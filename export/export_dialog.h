#pragma once
#include <string>

namespace kq::ui {
class Form;
}

namespace kq::common {

// What the export command needs of the dialog it runs from, so that the command knows the
// dialog only through this: its controls, its status panel and the condition of the tree
// node last clicked.
class ExportDialog {
 public:
  virtual ui::Form& form() const = 0;
  // Text of the first status panel.
  virtual void SetStatus(const std::string& text) = 0;
  // Module-wide; the command reads it and empties it in tallysheet's ID mode.
  virtual std::string& GroupCondition() = 0;

 protected:
  ~ExportDialog() = default;
};

}  // namespace kq::common
