/*
 * Keeps a number within a range and mirrors it into an attached text box. The arrows cut their
 * step at the ends and go through SetValue, which updates the text before raising Change; SetRange
 * and SetDesignValue leave the text alone.
 */
#include "platform/ui/spin_control.h"

#include <algorithm>
#include <string>

#include "platform/ui/ui_errors.h"

namespace kq::ui {

const Guid& SpinControl::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A07}");
  return iid;
}

IUnknown* SpinControl::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

void SpinControl::SetRange(int32_t min, int32_t max) {
  // Also guards the clamp below, which is undefined for a reversed range.
  if (min > max) throw errors::InvalidPropertyValue();
  min_ = min;
  max_ = max;
  // Pulled in silently, as the original does; the buddy keeps its text until the next change.
  value_ = std::clamp(value_, min_, max_);
  NotifyChanged();
}

void SpinControl::SetIncrement(int32_t increment) {
  if (increment <= 0) throw errors::InvalidPropertyValue();
  increment_ = increment;
}

void SpinControl::SetValue(int32_t value) {
  if (value < min_ || value > max_) throw errors::InvalidPropertyValue();
  value_ = value;
  if (buddy_) buddy_->SetText(std::to_string(value_));
  NotifyChanged();
  Change.Raise();
}

void SpinControl::SetDesignValue(int32_t value) {
  if (value < min_ || value > max_) throw errors::InvalidPropertyValue();
  value_ = value;
}

void SpinControl::Up() {
  if (!Enabled()) return;
  // Added in 64 bits, since the sum can pass the 32-bit limit. Value 9, increment 5 and maximum 10
  // give 10.
  int64_t next = std::min<int64_t>(int64_t{value_} + increment_, max_);
  // Already at the end: no event is raised.
  if (next != value_) SetValue(static_cast<int32_t>(next));
}

void SpinControl::Down() {
  if (!Enabled()) return;
  int64_t next = std::max<int64_t>(int64_t{value_} - increment_, min_);
  if (next != value_) SetValue(static_cast<int32_t>(next));
}

}  // namespace kq::ui
