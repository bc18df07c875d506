#pragma once
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace kq::ui {

enum class MultiSelect { None = 0, Simple = 1, Extended = 2 };

// A list of text entries with single or multiple selection. Positions count from 0.
class KQ_API ListBox : public Control {
 public:
  static const Guid& Iid();
  static Ref<ListBox> Create() { return Ref<ListBox>::Adopt(new ListBox()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  MultiSelect multiSelect() const { return multiSelect_; }
  void SetMultiSelect(MultiSelect mode) { multiSelect_ = mode; }

  // Adds at the end, or before position `index` (0..ListCount; other values raise
  // RuntimeError 5 "Invalid procedure call or argument").
  void AddItem(std::string text);
  void AddItem(std::string text, int index);
  void RemoveItem(int index);  // raises 5 for a position outside the list
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const;  // raises 381 "Invalid property array index"

  bool Selected(int index) const;             // raises 381 for a position outside the list
  void SetSelected(int index, bool selected); // single selection: selecting one clears others
  int SelCount() const;
  // The focused entry (the last clicked or assigned), or -1. Assigning selects it (in single
  // selection) and raises Click, as the original does; -1 clears the focus.
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int index);

  // The user's clicks. Click: selects only that entry (Simple: toggles it). Ctrl: toggles it
  // (extended). Shift: selects the range from the anchor (the last plain or Ctrl click) to it,
  // dropping the rest (extended). Each raises Click. Outside the list raises 381.
  void ClickItem(int index);
  void CtrlClickItem(int index);
  void ShiftClickItem(int index);

  Event<> Click;

 private:
  ListBox() : Control(ControlKind::ListBox) {}
  void CheckIndex(int index) const;

  struct Item {
    std::string text;
    bool selected = false;
  };
  std::vector<Item> items_;
  MultiSelect multiSelect_ = MultiSelect::None;
  int listIndex_ = -1;
  int anchor_ = -1;  // start of a Shift range
};

}  // namespace kq::ui
