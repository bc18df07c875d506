/*
 * Defines a control that adds an alignment, left until set, to Control; the private constructor
 * makes Create the way to obtain one.
 */
#pragma once
#include "platform/ui/control.h"

namespace kq::ui {

class KQ_API Label : public Control {
 public:
  static const Guid& Iid();
  static Ref<Label> Create() { return Ref<Label>::Adopt(new Label()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  Alignment alignment() const { return alignment_; }
  void SetAlignment(Alignment a) { alignment_ = a; }

 private:
  Label() : Control(ControlKind::Label) {}
  Alignment alignment_ = Alignment::Left;
};

}  // namespace kq::ui
