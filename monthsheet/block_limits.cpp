/*
 * Works out, from the scanned template and the counts alone, whether the expanded block and one
 * block per chosen employee will fit, and words the refusals. Both checks hand back a text or
 * nothing and leave raising or showing it to the caller.
 */
#include "monthsheet/block_limits.h"

#include "module/host_components.h"
#include "module/res_string.h"
#include "monthsheet/template_layout.h"
#include "template/end_marks.h"

namespace kq::monthsheet {
namespace {

constexpr int kModelRows = 3;  // base, Saturday and Sunday rows, deleted once the days are in
constexpr int kTooManyEmployees = 1053;
constexpr int kRowEndMark = 102;

}  // namespace

// LastRow still counts the three model rows: a LastRow of 10 with 31 days gives 10 + 31 - 3 = 38.
int ExpandedBlockHeight(const TemplateLayout& layout, int dayCount) {
  return layout.LastRow.value() + dayCount - kModelRows;
}

std::string RowEndMarkTooLowText(int dayCount) {
  return "The row end mark (" + common::ResString(kRowEndMark) +
         ") of the template stands below row " + std::to_string(common::kEndMarkSearchLimit) +
         " once the " + std::to_string(dayCount) +
         " day rows are in place; move it up or shorten the block";
}

std::optional<std::string> TooTallBlockText(const TemplateLayout& layout, int dayCount) {
  // The row end mark stands in the row below the block.
  if (ExpandedBlockHeight(layout, dayCount) + 1 <= common::kEndMarkSearchLimit) return std::nullopt;
  return RowEndMarkTooLowText(dayCount);
}

// Whole blocks only: 65536 rows at a height of 38 give 1724. A height below 1 cannot be divided
// by, so every sheet row then counts as a block.
int32_t MostBlocksInASheet(int blockHeight, int sheetRows) {
  return blockHeight < 1 ? sheetRows : sheetRows / blockHeight;
}

std::optional<std::string> TooManyEmployeesText(int blockHeight, int32_t chosen, int sheetRows) {
  const int32_t most = MostBlocksInASheet(blockHeight, sheetRows);
  if (chosen <= most) return std::nullopt;
  return common::ReplaceResInContext(
      common::ResString(kTooManyEmployees),
      {std::to_string(blockHeight), std::to_string(sheetRows), std::to_string(most),
       std::to_string(chosen)});
}

}  // namespace kq::monthsheet
