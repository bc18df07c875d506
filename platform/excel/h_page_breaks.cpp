/*
 * Adds and counts a sheet's manual row breaks, stored as ascending, unique row numbers in the
 * worksheet model.
 */
#include "platform/excel/h_page_breaks.h"

#include <algorithm>

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/open_workbook.h"
#include "platform/excel/range.h"
#include "platform/excel/worksheet.h"

namespace kq::excel {

HPageBreaks::HPageBreaks(SheetRef sheet) : sheet_(std::move(sheet)) {}

void HPageBreaks::Add(const Range& before) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  if (!(before.Worksheet() == Worksheet(sheet_)))
    throw RuntimeError(ErrorNumber::kApplication,
                       "HPageBreaks.Add: Before must be a cell of this sheet.");
  int row = before.Row();
  if (row <= 1) return;
  std::vector<int>& breaks = sheet.rowBreaks;
  // The binary search needs the ascending order that the insert below preserves: with breaks 5 and
  // 12, row 9 finds 12 and goes in before it.
  auto it = std::lower_bound(breaks.begin(), breaks.end(), row);
  if (it != breaks.end() && *it == row) return;
  // Tested after the duplicate check, so repeating an existing break on a full sheet raises
  // nothing.
  if (breaks.size() >= static_cast<size_t>(kMaxPageBreaks))
    throw RuntimeError(ErrorNumber::kApplication,
                       "HPageBreaks.Add: a sheet holds at most " + std::to_string(kMaxPageBreaks) +
                           " manual page breaks.");
  breaks.insert(it, row);
}

int HPageBreaks::Count() const { return static_cast<int>(sheet_.Sheet().rowBreaks.size()); }

}  // namespace kq::excel
