#pragma once

namespace kq::workbook {

// How a sheet shows its row and column groups; the levels themselves belong to the rows
// and columns (RowInfo::outlineLevel, ColumnInfo::outlineLevel), 0 to 7.
struct OutlineSettings {
  bool summaryRowsBelow = true;      // a group's summary row follows its detail rows
  bool summaryColumnsRight = true;   // a group's summary column follows its detail columns
  bool showSymbols = true;           // the outline bar with its +/- buttons
  bool operator==(const OutlineSettings&) const = default;
};

inline constexpr int kMaxOutlineLevel = 7;

}  // namespace kq::workbook
