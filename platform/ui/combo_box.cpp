/*
 * Keeps the entries, the chosen index and the shown text in step. SetListIndex derives the text
 * from the index, while SetText looks for an index that fits the text. Changes are reported
 * through NotifyChanged, but only SetListIndex raises Click.
 */
#include "platform/ui/combo_box.h"

#include "platform/basic/text.h"
#include "platform/ui/ui_errors.h"

namespace kq::ui {

const Guid& ComboBox::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A0A}");
  return iid;
}

IUnknown* ComboBox::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

void ComboBox::AddItem(std::string text) {
  items_.push_back(std::move(text));
  NotifyChanged();
}

void ComboBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  text_.clear();
  NotifyChanged();
}

const std::string& ComboBox::List(int index) const {
  if (index < 0 || index >= ListCount()) throw errors::InvalidArrayIndex();
  return items_[static_cast<size_t>(index)];
}

void ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) throw errors::InvalidPropertyValue();
  bool changed = index != listIndex_;
  listIndex_ = index;
  text_ = index < 0 ? std::string() : items_[static_cast<size_t>(index)];
  NotifyChanged();
  // Raised last, so handlers already see the new index and text; choosing the current index again
  // raises nothing.
  if (changed) Click.Raise();
}

void ComboBox::SetText(std::string text) {
  if (style_ != ComboStyle::DropDownList) {
    text_ = std::move(text);
    // The text need not be an entry: the index stays -1 unless an entry equals it exactly, letter
    // case included.
    listIndex_ = -1;
    for (int i = 0; i < ListCount(); ++i)
      if (items_[static_cast<size_t>(i)] == text_) listIndex_ = i;
    NotifyChanged();
    return;
  }
  for (int i = 0; i < ListCount(); ++i) {
    if (LCase(items_[static_cast<size_t>(i)]) == LCase(text)) {
      // Going through SetListIndex gives text_ the entry's own spelling: "ABC" on an entry "abc"
      // stores "abc".
      SetListIndex(i);
      return;
    }
  }
  throw errors::TextReadOnly();
}

}  // namespace kq::ui
