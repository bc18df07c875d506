#pragma once
#include <cstdint>
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/ref_counted.h"
#include "platform/basic/unknown.h"

namespace kq::ui {

class Form;

enum class ControlKind {
  Label,
  TextBox,
  SpinControl,
  DatePicker,
  TreeView,
  ListBox,
  ComboBox,
  StatusBar,
  ProgressBar,
  CommandButton,
  ImageList,
  Form,
};

enum class Alignment { Left, Right, Center };

// A colour as 0xRRGGBB.
using Color = uint32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kBlue = 0x0000FF;

// What every control of a form has. Places are in twips relative to the form's client area.
// Controls are reference counted (a new control has a count of one) so that they can travel
// inside a Variant to host components, which recover the kind with QueryAs<TreeView>(...).
class KQ_API Control : public RefCounted<IUnknown> {
 public:
  static const Guid& Iid();

  IUnknown* QueryInterface(const Guid& iid) override;

  ControlKind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // Controls without a caption (text box, lists, bars) keep it but show nothing of it.
  const std::string& Caption() const { return caption_; }
  virtual void SetCaption(std::string caption);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Move(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  Color ForeColor() const { return foreColor_; }
  void SetForeColor(Color color);

  // The form that holds the control; nullptr for a control on its own.
  Form* Parent() const { return parent_; }
  void SetParent(Form* form) { parent_ = form; }

 protected:
  explicit Control(ControlKind kind) : kind_(kind) {}
  ~Control() override = default;
  // Tells the toolkit that something it draws of this control changed, when the control is on
  // a shown form; every setter of what a front end shows calls it.
  void NotifyChanged();

 private:
  ControlKind kind_;
  std::string name_;
  std::string tag_;
  std::string caption_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  Color foreColor_ = kBlack;
  Form* parent_ = nullptr;  // not owned; the form outlives its controls' use
};

// The name of a kind as layouts write it ("label", "text-box", ...).
KQ_API const char* ControlKindName(ControlKind kind);

}  // namespace kq::ui
