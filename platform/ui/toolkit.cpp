/*
 * Gives the answers a toolkit falls back on when it draws nothing, tracks the open forms and holds
 * the toolkit in use by the process. The form list keeps counted references, so a listed form
 * stays alive until it is unloaded. Its order is the stacking order: showing or raising a form
 * moves it to the back of the vector, and name searches start there.
 */
#include "platform/ui/toolkit.h"

#include <algorithm>

#include "platform/basic/text.h"
#include "platform/ui/headless_toolkit.h"

namespace kq::ui {

Toolkit::~Toolkit() = default;

void Toolkit::ShowPrintPreview(const std::string&) {}

std::optional<int> Toolkit::ShowChoice(const ChoiceRequest& request) {
  // Guards against an empty list or a default outside it: with three choices, defaults 0 to 2 are
  // returned, while -1 or 3 count as closing the box.
  if (request.defaultChoice < 0 || request.defaultChoice >= static_cast<int>(request.choices.size()))
    return std::nullopt;
  return request.defaultChoice;
}

std::optional<std::string> Toolkit::ChooseSaveFile(const SaveFileRequest& request) {
  return request.suggestedPath;
}

void Toolkit::ShowPages(const std::string&, const std::vector<std::string>&) {}

void Toolkit::ControlChanged(Control&) {}

void Toolkit::RunUntilClosed(const std::function<void()>&) {}

void Toolkit::FormShown(Form& form) {
  // Dropping an earlier entry first keeps one entry per form, so showing a form again moves it to
  // the front.
  std::erase_if(openForms_, [&](const Ref<Form>& f) { return f.get() == &form; });
  openForms_.push_back(Ref<Form>::Share(&form));
}

void Toolkit::FormToFront(Form& form) {
  auto it = std::find_if(openForms_.begin(), openForms_.end(),
                         [&](const Ref<Form>& f) { return f.get() == &form; });
  // A form that is not open is ignored; raising it does not list it.
  if (it == openForms_.end()) return;
  // This extra reference keeps the form alive between the erase and the push.
  Ref<Form> held = *it;
  openForms_.erase(it);
  openForms_.push_back(std::move(held));
}

void Toolkit::FormUnloaded(Form& form) {
  // Moved out first: releasing may destroy the form, whose destructor must not find itself
  // half removed from the list.
  std::vector<Ref<Form>> gone;
  for (auto it = openForms_.begin(); it != openForms_.end();) {
    if (it->get() == &form) {
      gone.push_back(std::move(*it));
      it = openForms_.erase(it);
    } else {
      ++it;
    }
  }
}

Form* Toolkit::FindOpenForm(const std::string& name) const {
  std::string wanted = LCase(name);
  for (auto it = openForms_.rbegin(); it != openForms_.rend(); ++it)
    if (LCase((*it)->Name()) == wanted) return it->get();
  return nullptr;
}

Form* Toolkit::FindOpenForm(const std::string& name, const std::string& owner) const {
  std::string wanted = LCase(name);
  for (auto it = openForms_.rbegin(); it != openForms_.rend(); ++it)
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
  // Also reached after a nullptr was installed, which is how resetting yields a fresh headless
  // toolkit.
  if (!installed) installed = std::make_shared<HeadlessToolkit>();
  return *installed;
}

void SetCurrentToolkit(std::shared_ptr<Toolkit> toolkit) { Installed() = std::move(toolkit); }

}  // namespace kq::ui
