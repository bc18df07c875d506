#include "platform/ui/form.h"

#include "platform/basic/text.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/ui_errors.h"

namespace kq::ui {

Form::Form() : Control(ControlKind::Form) { SetVisible(false); }

// Controls that outlive the form (held by someone else) must not point at it.
Form::~Form() {
  for (auto& c : controls_) c->SetParent(nullptr);
}

const Guid& Form::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A0D}");
  return iid;
}

IUnknown* Form::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

void Form::SetFont(std::string name, double sizePoints) {
  if (name.empty() || !(sizePoints > 0)) throw errors::InvalidPropertyValue();
  fontName_ = std::move(name);
  fontSize_ = sizePoints;
}

void Form::AddControl(Ref<Control> control) {
  if (!control) throw errors::InvalidCall();
  if (FindControl(control->Name())) throw errors::InvalidCall();
  control->SetParent(this);
  controls_.push_back(std::move(control));
}

Control* Form::FindControl(const std::string& name) const {
  std::string wanted = LCase(name);
  for (const auto& c : controls_)
    if (LCase(c->Name()) == wanted) return c.get();
  return nullptr;
}

void Form::ThrowNotFound(const std::string& name) { throw errors::ControlNotFound(name); }

void Form::Load() {
  if (loaded_) return;
  loaded_ = true;
  Loading.Raise();
}

void Form::Show() {
  Load();
  // A Loading handler may have unloaded the form again.
  if (!loaded_) return;
  if (shown_) {
    BringToFront();
    return;
  }
  // Visible first: the toolkit is told of the form as a whole, not of this change.
  SetVisible(true);
  shown_ = true;
  CurrentToolkit().FormShown(*this);
}

void Form::BringToFront() {
  if (shown_) CurrentToolkit().FormToFront(*this);
}

bool Form::Unload() {
  if (!loaded_ || unloading_) return true;
  bool cancel = false;
  unloading_ = true;
  try {
    Unloading.Raise(cancel);
  } catch (...) {
    unloading_ = false;
    throw;
  }
  unloading_ = false;
  if (cancel) return false;
  Ref<Form> keep = Ref<Form>::Share(this);  // the toolkit may hold the last other reference
  loaded_ = false;
  SetVisible(false);
  active_ = nullptr;
  if (shown_) {
    shown_ = false;
    CurrentToolkit().FormUnloaded(*this);
  }
  return true;
}

}  // namespace kq::ui
