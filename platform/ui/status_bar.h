#pragma once
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace kq::ui {

// A status bar docked at the bottom of its form, with panels counted from 1.
class KQ_API StatusBar : public Control {
 public:
  static const Guid& Iid();
  static Ref<StatusBar> Create() { return Ref<StatusBar>::Adopt(new StatusBar()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  // Replaces the panels by `count` empty ones (at least one).
  void SetPanelCount(int count);
  // Raises RuntimeError 35600 "Index out of bounds" outside 1..PanelCount.
  const std::string& PanelText(int index) const;
  void SetPanelText(int index, std::string text);

  // Raised with the panel's index after its text changed (setting the same text is no change).
  Event<int> PanelTextChange;

 private:
  StatusBar() : Control(ControlKind::StatusBar) {}
  std::vector<std::string> panels_{std::string()};
};

}  // namespace kq::ui
