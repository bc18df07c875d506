#include "platform/ui/control.h"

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
}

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
