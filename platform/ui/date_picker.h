#pragma once
#include "platform/basic/date.h"
#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace kq::ui {

// A date picker holding one date (time of day kept as assigned).
class KQ_API DatePicker : public Control {
 public:
  static const Guid& Iid();
  static Ref<DatePicker> Create() { return Ref<DatePicker>::Adopt(new DatePicker()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  Date Value() const { return value_; }
  // Raises Change when the value differs.
  void SetValue(Date value);

  Event<> Change;

 private:
  DatePicker() : Control(ControlKind::DatePicker) {}
  Date value_;
};

}  // namespace kq::ui
