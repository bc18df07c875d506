#pragma once
#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace kq::ui {

class KQ_API CommandButton : public Control {
 public:
  static const Guid& Iid();
  static Ref<CommandButton> Create() { return Ref<CommandButton>::Adopt(new CommandButton()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  // The user's click: raises Click when the button is enabled and visible; returns whether
  // it did.
  bool Press();

  Event<> Click;

 private:
  CommandButton() : Control(ControlKind::CommandButton) {}
};

}  // namespace kq::ui
