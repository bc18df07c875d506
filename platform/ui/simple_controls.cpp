// Identity of the controls that carry no behaviour beyond their properties.
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_errors.h"

namespace kq::ui {

// The identifier is parsed on the first call and kept, so the returned reference stays valid
// afterwards. The other classes here do the same.
const Guid& Label::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A02}");
  return iid;
}
// Answers for its own identifier only and leaves the rest to the base class.
IUnknown* Label::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

const Guid& CommandButton::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A03}");
  return iid;
}
IUnknown* CommandButton::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}
bool CommandButton::Press() {
  // A disabled or hidden button refuses the press: the caller gets false and no Click handler
  // runs.
  if (!Enabled() || !Visible()) return false;
  Click.Raise();
  return true;
}

const Guid& DatePicker::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A04}");
  return iid;
}
IUnknown* DatePicker::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}
void DatePicker::SetValue(Date value) {
  // Stops a handler that sets the same date again from raising Change without end.
  if (value == value_) return;
  value_ = value;
  NotifyChanged();
  Change.Raise();
}

const Guid& ImageList::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A05}");
  return iid;
}
IUnknown* ImageList::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}
void ImageList::SetImageSize(int width, int height) {
  // Both sizes are checked before either is stored, so a rejected 0 by 16 leaves the old pair
  // whole.
  if (width <= 0 || height <= 0) throw errors::InvalidPropertyValue();
  imageWidth_ = width;
  imageHeight_ = height;
}

}  // namespace kq::ui
