#pragma once
#include <QWidget>
#include <memory>

#include "platform/basic/unknown.h"
#include "platform/ui/control.h"

namespace kq::ui::qt {

class QtToolkit;

// The widget that shows one control and passes the user's actions to it. Sync brings the
// widget up to date with the control; it never raises the control's events.
class ControlView {
 public:
  explicit ControlView(Ref<Control> control) : control_(std::move(control)) {}
  virtual ~ControlView() = default;
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  Control& control() const { return *control_; }
  QWidget* widget() const { return widget_; }
  // Place, visibility, enabled state and colour, then what the kind shows.
  void Sync();
  // Whether the user can reach it with Tab.
  virtual bool TakesFocus() const { return true; }
  bool dirty = false;

 protected:
  // The widget, made by the kind's constructor.
  void Adopt(QWidget* widget) { widget_ = widget; }
  virtual void SyncContent() = 0;
  // The place in the window's client area, in pixels; a docked bar overrides it.
  virtual QRect Place() const;

 private:
  Ref<Control> control_;
  QWidget* widget_ = nullptr;  // owned by the window
};

// A view for `control`, its widget a child of `window`; nullptr for kinds that show nothing
// (image lists). `client_height` is the form's client height in pixels, for docked bars.
std::unique_ptr<ControlView> MakeView(Control& control, QWidget* window, QtToolkit& toolkit,
                                      int client_width, int client_height);

}  // namespace kq::ui::qt
