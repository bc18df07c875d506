#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "platform/basic/runtime_error.h"
#include "platform/ui/control.h"
#include "platform/ui/event.h"

namespace kq::ui {

enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };
enum class StartUpPosition { Manual = 0, CenterOwner = 1, CenterScreen = 2, WindowsDefault = 3 };

// A dialog window and its controls. Place and size (Move, Width, Height) are of the client
// area, in twips. Usually built from a layout (form_layout.h).
class KQ_API Form : public Control {
 public:
  static const Guid& Iid();
  static Ref<Form> Create() { return Ref<Form>::Adopt(new Form()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  BorderStyle borderStyle() const { return borderStyle_; }
  void SetBorderStyle(BorderStyle style) { borderStyle_ = style; }
  bool MinButton() const { return minButton_; }
  void SetMinButton(bool on) { minButton_ = on; }
  bool MaxButton() const { return maxButton_; }
  void SetMaxButton(bool on) { maxButton_ = on; }
  StartUpPosition startUpPosition() const { return startUp_; }
  void SetStartUpPosition(StartUpPosition p) { startUp_ = p; }
  const std::string& FontName() const { return fontName_; }
  double FontSize() const { return fontSize_; }  // points
  void SetFont(std::string name, double sizePoints);
  const std::string& Icon() const { return icon_; }
  void SetIcon(std::string icon) { icon_ = std::move(icon); }
  // Who shows the form ("monthsheet", "tallysheet"): both plug-ins name their dialog
  // frmMonthSheet, and a host that drives both tells them apart by this.
  const std::string& Owner() const { return owner_; }
  void SetOwner(std::string owner) { owner_ = std::move(owner); }

  // Adds a control and makes this form its parent. Raises RuntimeError 5 "Invalid procedure
  // call or argument" when the form already has a control of that name (ignoring case).
  void AddControl(Ref<Control> control);
  // In the order added.
  const std::vector<Ref<Control>>& Controls() const { return controls_; }
  // By name, ignoring letter case as the original does; nullptr when there is none.
  Control* FindControl(const std::string& name) const;
  // Raises 730 "Control 'NAME' not found", or 13 "Type mismatch" when it is of another kind.
  template <class T>
  T& Get(const std::string& name) const {
    static_assert(std::is_base_of_v<Control, T>);
    Control* c = FindControl(name);
    if (!c) ThrowNotFound(name);
    auto* t = dynamic_cast<T*>(c);
    if (!t) throw RuntimeError(13);
    return *t;
  }

  // Load raises Loading once (a loaded form stays loaded until Unload).
  bool IsLoaded() const { return loaded_; }
  // Between Show and Unload: the toolkit draws it.
  bool IsShown() const { return shown_; }
  void Load();
  // Shows the form modelessly: loads it if needed, makes it visible and registers it with
  // the current toolkit. Showing a shown form only brings it to the front.
  void Show();
  void BringToFront();
  // Raises Unloading; a handler may set its argument to true to keep the form. Otherwise the
  // form is hidden, no longer loaded and removed from the toolkit. Returns whether it went.
  // Unloading an unloaded form, or again from an Unloading handler, does nothing and
  // returns true.
  bool Unload();

  // The control with the focus, or nullptr; set by a control's SetFocus.
  Control* ActiveControl() const { return active_; }
  void SetActiveControl(Control* control) { active_ = control; }

  Event<> Loading;
  Event<bool&> Unloading;

 private:
  Form();
  ~Form() override;
  [[noreturn]] static void ThrowNotFound(const std::string& name);

  BorderStyle borderStyle_ = BorderStyle::Sizable;
  bool minButton_ = true;
  bool maxButton_ = true;
  StartUpPosition startUp_ = StartUpPosition::WindowsDefault;
  std::string fontName_ = "Arial";
  double fontSize_ = 9;
  std::string icon_;
  std::string owner_;
  std::vector<Ref<Control>> controls_;
  bool loaded_ = false;
  bool shown_ = false;
  bool unloading_ = false;  // inside Unloading: a nested Unload does nothing
  Control* active_ = nullptr;  // one of controls_
};

}  // namespace kq::ui
