#include "platform/excel/h_page_breaks.h"

#include <algorithm>

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/open_workbook.h"
#include "platform/excel/range.h"

namespace kq::excel {

HPageBreaks::HPageBreaks(Ref<Application> app, std::shared_ptr<OpenWorkbook> book,
                         workbook::Worksheet* sheet)
    : app_(std::move(app)), book_(std::move(book)), sheet_(sheet) {}

void HPageBreaks::Add(const Range& before) {
  book_->CheckOpen();
  int row = before.Row();
  if (row <= 1) return;
  std::vector<int>& breaks = sheet_->rowBreaks;
  auto it = std::lower_bound(breaks.begin(), breaks.end(), row);
  if (it != breaks.end() && *it == row) return;
  if (breaks.size() >= static_cast<size_t>(kMaxPageBreaks))
    throw RuntimeError(ErrorNumber::kApplication,
                       "HPageBreaks.Add: a sheet holds at most " + std::to_string(kMaxPageBreaks) +
                           " manual page breaks.");
  breaks.insert(it, row);
}

int HPageBreaks::Count() const {
  book_->CheckOpen();
  return static_cast<int>(sheet_->rowBreaks.size());
}

}  // namespace kq::excel
