#pragma once
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace kq::ui {

enum class ComboStyle { DropDown = 0, Simple = 1, DropDownList = 2 };

// A drop-down list. In the DropDownList style (no typing) the text is always the chosen
// entry's, or empty when none is chosen.
class KQ_API ComboBox : public Control {
 public:
  static const Guid& Iid();
  static Ref<ComboBox> Create() { return Ref<ComboBox>::Adopt(new ComboBox()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  ComboStyle style() const { return style_; }
  void SetStyle(ComboStyle style) { style_ = style; }

  void AddItem(std::string text);
  void Clear();  // entries, choice and text
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const;  // raises 381 "Invalid property array index"

  // The chosen entry, or -1. Assigning a position outside -1..ListCount-1 raises 380
  // "Invalid property value". A new choice raises Click.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);

  const std::string& Text() const { return text_; }
  // DropDownList: chooses the first entry equal to `text` (ignoring letter case); a text
  // that is no entry raises 383 "'Text' property is read-only". Other styles take any text.
  void SetText(std::string text);

  Event<> Click;

 private:
  ComboBox() : Control(ControlKind::ComboBox) {}

  std::vector<std::string> items_;
  ComboStyle style_ = ComboStyle::DropDown;
  int listIndex_ = -1;
  std::string text_;
};

}  // namespace kq::ui
