#pragma once
// The scan of a monthly template sheet into its TemplateLayout. It changes the sheet as the
// format says: the column-1 cells of the three rows under the base row and every day
// placeholder are emptied.
#include <optional>
#include <string>

#include "monthsheet/template_layout.h"

namespace kq::excel {
class Worksheet;
}

namespace kq::monthsheet {

// The alias of a day column in the main query: the letter with the code 65 + column mod 25,
// written (column - 1) div 25 + 1 times: B for column 1, A for 25, BB for 26, AA for 50,
// BBB for 51. Every column of a sheet thus has an alias of its own.
std::string DayColumnAlias(int column);

// Scans the template sheet, resolving captions through the field dictionary of
// `reportTable`. When the row or the column end mark is missing it shows their boxes and
// returns nullopt: the export stops. A template without any field shows its box and is
// returned with an empty SelectList, which the query then refuses.
std::optional<TemplateLayout> ScanMonthlyTemplate(excel::Worksheet& sheet,
                                                  const std::string& reportTable);

}  // namespace kq::monthsheet
