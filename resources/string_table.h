#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/edition.h"

// Both deliverables' string tables and dialog layouts, embedded at build time.
namespace kq::resources {

enum class Deliverable { MonthSheet, TallySheet };
using kq::ui::Edition;
using kq::ui::CurrentEdition;
using kq::ui::SetEdition;

struct StringEntry {
  int number;
  std::string_view simplified;
  std::string_view traditional;
};

// The text of `number` in the given edition, or in the edition in use. A number the table
// does not hold raises RuntimeError 326 "Resource with identifier 'N' not found".
std::string LoadResString(Deliverable deliverable, Edition edition, int number);
std::string LoadResString(Deliverable deliverable, int number);

// The whole table, by rising number.
std::span<const StringEntry> StringTable(Deliverable deliverable);

// The text of resources/layouts/monthsheet.layout or tallysheet.layout (see
// platform/ui/form_layout.h).
std::string_view DialogLayout(Deliverable deliverable);

}  // namespace kq::resources
