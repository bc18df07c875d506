/*
 * Keeps text entries with a selected flag each, and two positions beside them: the focused entry
 * and the anchor of a Shift range. Adding, removing and clearing entries adjust both positions, so
 * each stays on its entry or becomes -1. Changes end with NotifyChanged; assigning the focus and
 * user clicks then raise Click, so its handlers see the finished state.
 */
#include "platform/ui/list_box.h"

#include <algorithm>

#include "platform/ui/ui_errors.h"

namespace kq::ui {

const Guid& ListBox::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A09}");
  return iid;
}

IUnknown* ListBox::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

void ListBox::CheckIndex(int index) const {
  if (index < 0 || index >= ListCount()) throw errors::InvalidArrayIndex();
}

void ListBox::AddItem(std::string text) { AddItem(std::move(text), ListCount()); }

void ListBox::AddItem(std::string text, int index) {
  if (index < 0 || index > ListCount()) throw errors::InvalidCall();
  items_.insert(items_.begin() + index, Item{std::move(text), false});
  // Entries from index on have moved up by one, so a focus at 2 becomes 3 after an insert at 1. A
  // position of -1 is below any valid index and stays.
  if (listIndex_ >= index) ++listIndex_;
  if (anchor_ >= index) ++anchor_;
  NotifyChanged();
}

void ListBox::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) throw errors::InvalidCall();
  items_.erase(items_.begin() + index);
  // Removing entry 1 turns a position of 2 into 1 and a position of 1 into -1; -1 itself is left
  // as it is.
  auto shift = [index](int& position) {
    if (position == index) position = -1;
    else if (position > index) --position;
  };
  shift(listIndex_);
  shift(anchor_);
  NotifyChanged();
}

void ListBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  anchor_ = -1;
  NotifyChanged();
}

const std::string& ListBox::List(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

bool ListBox::Selected(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].selected;
}

void ListBox::SetSelected(int index, bool selected) {
  CheckIndex(index);
  if (multiSelect_ == MultiSelect::None && selected)
    for (auto& item : items_) item.selected = false;
  items_[static_cast<size_t>(index)].selected = selected;
  // Deselecting leaves the focus where it is. The anchor does not move in either case, and no
  // Click is raised.
  if (selected) listIndex_ = index;
  NotifyChanged();
}

int ListBox::SelCount() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

void ListBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) throw errors::InvalidPropertyValue();
  listIndex_ = index;
  if (index < 0 && multiSelect_ == MultiSelect::None)
    for (auto& item : items_) item.selected = false;
  // In Simple mode only the focus moves and the flags stay. In Extended mode, -1 drops the focus
  // but keeps the selection.
  if (index >= 0 && multiSelect_ != MultiSelect::Simple) {
    for (auto& item : items_) item.selected = false;
    items_[static_cast<size_t>(index)].selected = true;
    anchor_ = index;
  }
  NotifyChanged();
  Click.Raise();
}

void ListBox::ClickItem(int index) {
  CheckIndex(index);
  // The index is checked first, so a bad one raises even on a disabled list.
  if (!Enabled()) return;
  auto& item = items_[static_cast<size_t>(index)];
  if (multiSelect_ == MultiSelect::Simple) {
    item.selected = !item.selected;
  } else {
    for (auto& other : items_) other.selected = false;
    item.selected = true;
  }
  anchor_ = index;
  listIndex_ = index;
  NotifyChanged();
  Click.Raise();
}

void ListBox::CtrlClickItem(int index) {
  if (multiSelect_ != MultiSelect::Extended) return ClickItem(index);
  CheckIndex(index);
  if (!Enabled()) return;
  auto& item = items_[static_cast<size_t>(index)];
  item.selected = !item.selected;
  anchor_ = index;
  listIndex_ = index;
  NotifyChanged();
  Click.Raise();
}

void ListBox::ShiftClickItem(int index) {
  if (multiSelect_ != MultiSelect::Extended) return ClickItem(index);
  CheckIndex(index);
  if (!Enabled()) return;
  // The anchor stays put after this, so further Shift clicks pivot around it: with the anchor at
  // 4, clicking 2 selects 2 to 4, and clicking 6 next selects 4 to 6.
  if (anchor_ < 0) anchor_ = index;
  int from = std::min(anchor_, index);
  int to = std::max(anchor_, index);
  for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i >= from && i <= to;
  listIndex_ = index;
  NotifyChanged();
  Click.Raise();
}

}  // namespace kq::ui
