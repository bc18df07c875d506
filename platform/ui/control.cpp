/*
 * Holds the state that all controls share. The setters here store the new value first and then
 * call NotifyChanged, which passes the control on to the current toolkit only while its form is
 * shown, so setting up a form before Show causes no toolkit calls.
 */
#include "platform/ui/control.h"

#include "platform/ui/form.h"
#include "platform/ui/toolkit.h"

namespace kq::ui {

const Guid& Control::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A01}");
  return iid;
}

IUnknown* Control::QueryInterface(const Guid& iid) { return AnswerIf(iid, {Iid()}); }

void Control::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  NotifyChanged();
}

void Control::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  NotifyChanged();
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  NotifyChanged();
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  NotifyChanged();
}

void Control::SetForeColor(Color color) {
  foreColor_ = color;
  NotifyChanged();
}

void Control::NotifyChanged() {
  // A form reports for itself, other controls through the form that AddControl gave them; one
  // without a parent reports nothing. The cast relies on only Form objects having the kind Form.
  Form* form = kind_ == ControlKind::Form ? static_cast<Form*>(this) : parent_;
  if (form && form->IsShown()) CurrentToolkit().ControlChanged(*this);
}

// The switch has no default, so compilers can warn when a new kind lacks a name; "?" is left for
// values outside the enum.
const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return "label";
    case ControlKind::TextBox: return "text-box";
    case ControlKind::SpinControl: return "spin";
    case ControlKind::DatePicker: return "date-picker";
    case ControlKind::TreeView: return "tree-view";
    case ControlKind::ListBox: return "list-box";
    case ControlKind::ComboBox: return "combo-box";
    case ControlKind::StatusBar: return "status-bar";
    case ControlKind::ProgressBar: return "progress-bar";
    case ControlKind::CommandButton: return "button";
    case ControlKind::ImageList: return "image-list";
    case ControlKind::Form: return "form";
  }
  return "?";
}

}  // namespace kq::ui
