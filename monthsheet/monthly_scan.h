#pragma once
// The scan of a monthly template sheet into its TemplateLayout. It changes the sheet as the
// format says: the column-1 cells of the three rows under the base row and every day
// placeholder are emptied.
#include <optional>
#include <string>
#include <vector>

#include "monthsheet/template_layout.h"

namespace kq::excel {
class Worksheet;
}

namespace kq::monthsheet {

// The alias of a day column in the main query: the letter with the code 65 + column mod 25,
// written (column - 1) div 25 + 1 times: B for column 1, A for 25, BB for 26, AA for 50,
// BBB for 51. Every column of a sheet thus has an alias of its own.
std::string DayColumnAlias(int column);

// The scan in its steps. The engine runs them all through ScanMonthlyTemplate; a template
// checker runs them one by one, without boxes.

// The column and row end marks, the base-point mark with its model rows and totals
// threshold (whose column-1 cells are emptied), and the five options.
void FindMonthlyMarks(excel::Worksheet& sheet, TemplateLayout& layout);

// The texts of the boxes that stop an export for its missing end marks, in the order they
// are shown: row end mark, column end mark. Empty when both are there.
std::vector<std::string> MissingMarkTexts(const TemplateLayout& layout);

// Placeholders, the month cell, sum cells and the column list (without its trailing comma),
// from the marks found. Day placeholders are emptied.
void ScanMonthlyPlaceholders(excel::Worksheet& sheet, const std::string& reportTable,
                             TemplateLayout& layout);

// The no-field box's text (strings 1030 and 1031).
std::string NoFieldText();

// Scans the template sheet, resolving captions through the field dictionary of
// `reportTable`. When the row or the column end mark is missing it shows their boxes and
// returns nullopt: the export stops. A template without any field shows its box and is
// returned with an empty SelectList, which the query then refuses.
std::optional<TemplateLayout> ScanMonthlyTemplate(excel::Worksheet& sheet,
                                                  const std::string& reportTable);

}  // namespace kq::monthsheet
