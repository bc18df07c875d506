#pragma once
#include <cstdint>

#include "platform/ui/control.h"
#include "platform/ui/event.h"
#include "platform/ui/text_box.h"

namespace kq::ui {

// An up-down control attached to a text box (its buddy), whose text follows the value.
class KQ_API SpinControl : public Control {
 public:
  static const Guid& Iid();
  static Ref<SpinControl> Create() { return Ref<SpinControl>::Adopt(new SpinControl()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  int32_t Increment() const { return increment_; }
  // Raises RuntimeError 380 "Invalid property value" when min > max or increment <= 0.
  void SetRange(int32_t min, int32_t max);
  void SetIncrement(int32_t increment);

  int32_t Value() const { return value_; }
  // A value outside Min..Max raises RuntimeError 380 "Invalid property value" and changes
  // nothing. Otherwise the buddy's text becomes the value in decimal (raising the buddy's
  // Change when it differs) and Change is raised.
  void SetValue(int32_t value);
  // The value a layout gives at design time: range-checked like SetValue, but the buddy keeps
  // its own design text and no event is raised.
  void SetDesignValue(int32_t value);
  // The user's arrows: one increment up or down, stopping at the ends.
  void Up();
  void Down();

  TextBox* Buddy() const { return buddy_.get(); }
  void SetBuddy(Ref<TextBox> buddy) { buddy_ = std::move(buddy); }

  Event<> Change;

 private:
  SpinControl() : Control(ControlKind::SpinControl) {}

  int32_t min_ = 0;
  int32_t max_ = 10;
  int32_t increment_ = 1;
  int32_t value_ = 0;
  Ref<TextBox> buddy_;
};

}  // namespace kq::ui
