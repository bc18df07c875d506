#pragma once
// What a template's block must fit, known from the scan before the query: the search for
// the row end mark once the day rows are in, and the sheet's rows for one block per
// employee. Shared by the engine and the template checker.
#include <cstdint>
#include <optional>
#include <string>

namespace kq::monthsheet {

struct TemplateLayout;

// The block's height once `dayCount` day rows replace the three model rows.
int ExpandedBlockHeight(const TemplateLayout& layout, int dayCount);

// The failure's text when the row end mark stands below the rows its search reads once
// `dayCount` day rows are in.
std::string RowEndMarkTooLowText(int dayCount);
// RowEndMarkTooLowText when the block of `layout` would be that tall; nothing otherwise.
std::optional<std::string> TooTallBlockText(const TemplateLayout& layout, int dayCount);

// How many blocks of `blockHeight` rows a sheet of `sheetRows` rows holds.
int32_t MostBlocksInASheet(int blockHeight, int sheetRows);

// The refusal of `chosen` employees when more than MostBlocksInASheet are chosen, in the
// edition's language; nothing when they fit.
std::optional<std::string> TooManyEmployeesText(int blockHeight, int32_t chosen, int sheetRows);

}  // namespace kq::monthsheet
