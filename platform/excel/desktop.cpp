#include "platform/excel/desktop.h"

#include <algorithm>
#include <optional>

#include "platform/basic/runtime_error.h"

namespace kq::excel {

Desktop& Desktop::Instance() {
  // Never destroyed: by the process's end what the user holds is saved or to be discarded,
  // and freeing a large workbook piece by piece would only hold up the exit.
  static Desktop* desktop = new Desktop;
  return *desktop;
}

std::vector<Ref<excel::Application>> Desktop::Applications() const {
  std::lock_guard lock(mutex_);
  return apps_;
}

std::vector<excel::Workbook> Desktop::Workbooks() const {
  std::vector<excel::Workbook> books;
  for (const auto& app : Applications()) {
    excel::Workbooks open = app->Workbooks();
    for (int i = 1; i <= open.Count(); ++i) books.push_back(open.Item(Variant(i)));
  }
  return books;
}

void Desktop::SaveAll() {
  std::optional<RuntimeError> first;
  for (excel::Workbook& book : Workbooks()) {
    try {
      if (!book.FileIsCurrent()) book.Save();
    } catch (const RuntimeError& e) {
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

void Desktop::CloseAll() {
  for (const auto& app : Applications()) app->Quit();
}

void Desktop::Hold(excel::Application& app) {
  std::lock_guard lock(mutex_);
  // Holding twice adds no second reference, so one Let is enough.
  for (const auto& held : apps_)
    if (held.get() == &app) return;
  apps_.push_back(Ref<excel::Application>::Share(&app));
}

void Desktop::Let(excel::Application& app) {
  Ref<excel::Application> gone;  // released after the lock
  std::lock_guard lock(mutex_);
  auto it = std::find_if(apps_.begin(), apps_.end(), [&](const auto& a) { return a.get() == &app; });
  if (it == apps_.end()) return;
  gone = std::move(*it);
  apps_.erase(it);
}

}  // namespace kq::excel
