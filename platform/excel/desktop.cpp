#include "platform/excel/desktop.h"

#include <algorithm>
#include <optional>

#include "platform/basic/runtime_error.h"

namespace kq::excel {

Desktop& Desktop::Instance() {
  static Desktop desktop;
  return desktop;
}

std::vector<Ref<automation::Application>> Desktop::Applications() const {
  std::lock_guard lock(mutex_);
  return apps_;
}

std::vector<automation::Workbook> Desktop::Workbooks() const {
  std::vector<automation::Workbook> books;
  for (const auto& app : Applications()) {
    automation::Workbooks open = app->Workbooks();
    for (int i = 1; i <= open.Count(); ++i) books.push_back(open.Item(Variant(i)));
  }
  return books;
}

void Desktop::SaveAll() {
  std::optional<RuntimeError> first;
  for (automation::Workbook& book : Workbooks()) {
    try {
      book.Save();
    } catch (const RuntimeError& e) {
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

void Desktop::CloseAll() {
  for (const auto& app : Applications()) app->Quit();
}

void Desktop::Hold(automation::Application& app) {
  std::lock_guard lock(mutex_);
  for (const auto& held : apps_)
    if (held.get() == &app) return;
  apps_.push_back(Ref<automation::Application>::Share(&app));
}

void Desktop::Let(automation::Application& app) {
  Ref<automation::Application> gone;  // released after the lock
  std::lock_guard lock(mutex_);
  auto it = std::find_if(apps_.begin(), apps_.end(), [&](const auto& a) { return a.get() == &app; });
  if (it == apps_.end()) return;
  gone = std::move(*it);
  apps_.erase(it);
}

}  // namespace kq::excel
