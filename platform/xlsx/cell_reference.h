#pragma once
// Cell and area references as package parts write them: "B7", "A3:C4", "$A$1" (the "$"
// ignored), with the format's own limits, XFD1048576.
#include <optional>
#include <string>
#include <string_view>

#include "platform/workbook/cell_range.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::xlsx {

inline constexpr int kFileMaxRows = workbook::kXlsxLimits.rows;
inline constexpr int kFileMaxColumns = workbook::kXlsxLimits.columns;

struct CellPosition {
  int row = 0;
  int column = 0;
};

// nullopt for anything else, or a position past the format's limits.
std::optional<CellPosition> ParseCellPosition(std::string_view text);
// "A1:C4", or "B2" for a single cell.
std::optional<workbook::CellRange> ParseCellRange(std::string_view text);
// The column letters for a column up to XFD.
void AppendColumnLetters(std::string& out, int column);
void AppendCellPosition(std::string& out, int row, int column);
std::string CellRangeText(const workbook::CellRange& range);

}  // namespace kq::xlsx
