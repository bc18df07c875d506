#pragma once
#include "platform/ui/control.h"

namespace kq::ui {

class KQ_API ProgressBar : public Control {
 public:
  static const Guid& Iid();
  static Ref<ProgressBar> Create() { return Ref<ProgressBar>::Adopt(new ProgressBar()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  double Min() const { return min_; }
  double Max() const { return max_; }
  double Value() const { return value_; }
  // Raise RuntimeError 380 "Invalid property value" for a minimum not below the maximum or
  // a value outside Min..Max; nothing changes then. A new range pulls the value into it.
  void SetMin(double min);
  void SetMax(double max);
  void SetValue(double value);

 private:
  ProgressBar() : Control(ControlKind::ProgressBar) {}
  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
};

}  // namespace kq::ui
