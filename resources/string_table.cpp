/*
 * Serves each deliverable's strings and dialog layout from bytes embedded in the program. The
 * string tables are parsed on first use into vectors sorted by number, and lookups search those by
 * bisection. A malformed table throws std::logic_error, while asking for a number that is absent
 * raises a runtime error the caller can report.
 */
#include "resources/string_table.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "platform/basic/runtime_error.h"
#include "resources/embedded_data.h"

namespace kq::resources {
namespace {

// Reads "number TAB simplified TAB traditional" lines; the views point into the embedded
// bytes, which live as long as the program.
std::vector<StringEntry> ParseTable(std::string_view data, const char* what) {
  std::vector<StringEntry> entries;
  int line_number = 0;
  while (!data.empty()) {
    size_t end = data.find('\n');
    std::string_view line = data.substr(0, end);
    // A last line without a newline takes the rest of the data, and emptying the view ends the
    // loop.
    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
    // Blank and comment lines count too, so the number in an error matches the line in the file.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto fail = [&](const char* why) {
      throw std::logic_error(std::string(what) + " line " + std::to_string(line_number) + ": " +
                             why);
    };
    size_t tab1 = line.find('\t');
    // Without a first tab this is npos as well, so one test below catches both missing tabs; a
    // third tab is refused too.
    size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos)
      fail("expected three fields separated by tabs");
    StringEntry entry{};
    auto digits = line.substr(0, tab1);
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), entry.number);
    // The whole field must be the number: "12x" stops at the x and fails, as does an empty field.
    if (ec != std::errc() || ptr != digits.data() + digits.size()) fail("bad string number");
    entry.simplified = line.substr(tab1 + 1, tab2 - tab1 - 1);
    entry.traditional = line.substr(tab2 + 1);
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const StringEntry& a, const StringEntry& b) { return a.number < b.number; });
  // Sorting has put equal numbers side by side, so comparing neighbours finds every duplicate.
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i].number == entries[i - 1].number)
      throw std::logic_error(std::string(what) + ": string " +
                             std::to_string(entries[i].number) + " appears twice");
  return entries;
}

// The first call parses both tables, whichever is asked for, so an error in either one shows up at
// once. The vectors never change afterwards, which keeps the spans from StringTable valid.
const std::vector<StringEntry>& Table(Deliverable deliverable) {
  static const std::vector<StringEntry> month_sheet = ParseTable(
      {embedded::kMonthSheetStrings, embedded::kMonthSheetStringsSize}, "monthsheet.tsv");
  static const std::vector<StringEntry> tally_sheet = ParseTable(
      {embedded::kTallySheetStrings, embedded::kTallySheetStringsSize}, "tallysheet.tsv");
  return deliverable == Deliverable::MonthSheet ? month_sheet : tally_sheet;
}

}  // namespace

std::string LoadResString(Deliverable deliverable, Edition edition, int number) {
  const auto& table = Table(deliverable);
  auto it = std::lower_bound(table.begin(), table.end(), number,
                             [](const StringEntry& e, int n) { return e.number < n; });
  // lower_bound gives the first entry not below the number, which may be a higher one when there
  // is a gap.
  if (it == table.end() || it->number != number)
    throw RuntimeError(326, "Resource with identifier '" + std::to_string(number) +
                                "' not found");
  return std::string(edition == Edition::Traditional ? it->traditional : it->simplified);
}

std::string LoadResString(Deliverable deliverable, int number) {
  return LoadResString(deliverable, CurrentEdition(), number);
}

std::span<const StringEntry> StringTable(Deliverable deliverable) { return Table(deliverable); }

std::string_view DialogLayout(Deliverable deliverable) {
  return deliverable == Deliverable::MonthSheet
             ? std::string_view(embedded::kMonthSheetLayout, embedded::kMonthSheetLayoutSize)
             : std::string_view(embedded::kTallySheetLayout, embedded::kTallySheetLayoutSize);
}

}  // namespace kq::resources
