// The status bar and the progress bar.
#include "platform/ui/progress_bar.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/ui_errors.h"

#include <algorithm>

namespace kq::ui {

const Guid& StatusBar::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A0B}");
  return iid;
}

IUnknown* StatusBar::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

// Discards the text of every panel, even when the count stays the same, and does not raise
// PanelTextChange.
void StatusBar::SetPanelCount(int count) {
  if (count < 1) throw errors::InvalidPropertyValue();
  panels_.assign(static_cast<size_t>(count), std::string());
  NotifyChanged();
}

// Panels count from 1, so index 1 reads panels_[0]. The returned reference lasts only until
// SetPanelCount refills the vector.
const std::string& StatusBar::PanelText(int index) const {
  if (index < 1 || index > PanelCount()) throw errors::IndexOutOfBounds();
  return panels_[static_cast<size_t>(index - 1)];
}

void StatusBar::SetPanelText(int index, std::string text) {
  if (index < 1 || index > PanelCount()) throw errors::IndexOutOfBounds();
  std::string& panel = panels_[static_cast<size_t>(index - 1)];
  // Equal text stops here, so a PanelTextChange handler that writes the same text back does not
  // raise the event again.
  if (panel == text) return;
  panel = std::move(text);
  NotifyChanged();
  PanelTextChange.Raise(index);
}

const Guid& ProgressBar::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A0C}");
  return iid;
}

IUnknown* ProgressBar::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

// Checked against the current max_, so moving the range 0..100 to 200..300 takes SetMax first;
// SetMin(200) would raise while max_ is still 100.
void ProgressBar::SetMin(double min) {
  // Written as a negation so that NaN is rejected too; min_ stays strictly below max_, as
  // std::clamp needs ordered bounds.
  if (!(min < max_)) throw errors::InvalidPropertyValue();
  min_ = min;
  value_ = std::clamp(value_, min_, max_);
  NotifyChanged();
}

void ProgressBar::SetMax(double max) {
  if (!(min_ < max)) throw errors::InvalidPropertyValue();
  max_ = max;
  // With value 80 in 0..100, a new maximum of 50 pulls the value down to 50.
  value_ = std::clamp(value_, min_, max_);
  NotifyChanged();
}

void ProgressBar::SetValue(double value) {
  // A value outside the range is refused, not clamped; both ends are allowed, and NaN fails the
  // test.
  if (!(value >= min_ && value <= max_)) throw errors::InvalidPropertyValue();
  value_ = value;
  NotifyChanged();
}

}  // namespace kq::ui
