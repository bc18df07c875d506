#include "platform/ui/toolkit.h"

#include <algorithm>

#include "platform/basic/text.h"
#include "platform/ui/headless_toolkit.h"

namespace kq::ui {

Toolkit::~Toolkit() = default;

void Toolkit::ShowPrintPreview(const std::string&) {}

void Toolkit::FormShown(Form& form) {
  std::erase_if(open_forms_, [&](const Ref<Form>& f) { return f.get() == &form; });
  open_forms_.push_back(Ref<Form>::Share(&form));
}

void Toolkit::FormToFront(Form& form) {
  auto it = std::find_if(open_forms_.begin(), open_forms_.end(),
                         [&](const Ref<Form>& f) { return f.get() == &form; });
  if (it == open_forms_.end()) return;
  Ref<Form> held = *it;
  open_forms_.erase(it);
  open_forms_.push_back(std::move(held));
}

void Toolkit::FormUnloaded(Form& form) {
  // Moved out first: releasing may destroy the form, whose destructor must not find itself
  // half removed from the list.
  std::vector<Ref<Form>> gone;
  for (auto it = open_forms_.begin(); it != open_forms_.end();) {
    if (it->get() == &form) {
      gone.push_back(std::move(*it));
      it = open_forms_.erase(it);
    } else {
      ++it;
    }
  }
}

Form* Toolkit::FindOpenForm(const std::string& name) const {
  std::string wanted = LCase(name);
  for (auto it = open_forms_.rbegin(); it != open_forms_.rend(); ++it)
    if (LCase((*it)->Name()) == wanted) return it->get();
  return nullptr;
}

Form* Toolkit::FindOpenForm(const std::string& name, const std::string& owner) const {
  std::string wanted = LCase(name);
  for (auto it = open_forms_.rbegin(); it != open_forms_.rend(); ++it)
    if (LCase((*it)->Name()) == wanted && (*it)->Owner() == owner) return it->get();
  return nullptr;
}

namespace {
// Never destroyed: open forms hold event handlers whose code lives in plug-ins, which may
// be unloaded before this library's static objects would be destroyed at exit.
std::shared_ptr<Toolkit>& Installed() {
  static auto* toolkit = new std::shared_ptr<Toolkit>();
  return *toolkit;
}
}  // namespace

Toolkit& CurrentToolkit() {
  auto& installed = Installed();
  if (!installed) installed = std::make_shared<HeadlessToolkit>();
  return *installed;
}

void SetCurrentToolkit(std::shared_ptr<Toolkit> toolkit) { Installed() = std::move(toolkit); }

}  // namespace kq::ui
