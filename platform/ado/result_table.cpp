/*
 * Grows, fills and trims the cell store that ResultTable::Value reads. Push calls MakeRoom when
 * the last block is full, and Seal trims a small result after the last row. Value finds a cell by
 * shifting and masking its index, so each block must be full before another opens.
 */
#include "platform/ado/result_table.h"

#include <cstring>

#include "platform/ado/stored_date.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {

ResultTable::ResultTable(std::vector<Column> columns)
    : columns_(std::move(columns)), columnCount_(columns_.size()) {}

void ResultTable::MakeRoom() {
  if (blocks_.size() == 1 && firstRoom_ < kBlockCells) {
    auto larger = std::make_unique_for_overwrite<Cell[]>(firstRoom_ * 2);
    std::memcpy(larger.get(), blocks_[0].get(), firstRoom_ * sizeof(Cell));
    blocks_[0] = std::move(larger);
    // The assignment above freed the old cells, so next_ and end_ must be set anew. Doubling 64
    // eleven times lands exactly on kBlockCells, 131072.
    next_ = blocks_[0].get() + firstRoom_;
    firstRoom_ *= 2;
    end_ = blocks_[0].get() + firstRoom_;
    return;
  }
  const size_t room = blocks_.empty() ? kFirstCells : kBlockCells;
  if (blocks_.empty()) firstRoom_ = room;
  // Left uninitialised: only the cells written are ever touched.
  blocks_.push_back(std::make_unique_for_overwrite<Cell[]>(room));
  next_ = blocks_.back().get();
  end_ = next_ + room;
}

void ResultTable::AppendInDateColumn(std::string_view text) {
  const std::optional<Date> date = ParseStoredDate(text);
  if (!date) return AppendString(text);
  // The cell gets the serial's index, since the serial's own bits would read back as a Double.
  dates_.push_back(date->serial());
  Push(Tagged(kDateTag, dates_.size() - 1));
}

void ResultTable::TextTooLong() {
  throw RuntimeError(ErrorNumber::kOverflow, "A text value is too long for a record set.");
}

void ResultTable::Seal() {
  // A larger result's blocks are full but the last, whose pages untouched were never taken.
  if (blocks_.size() != 1) return;
  // For 3 rows of 5 columns, 15 cells are kept of 64. Appending must be over by now: doubling from
  // 15 would miss kBlockCells.
  const size_t used = CellCount();
  if (used == firstRoom_) return;
  auto exact = std::make_unique_for_overwrite<Cell[]>(used);
  if (used) std::memcpy(exact.get(), blocks_[0].get(), used * sizeof(Cell));
  blocks_[0] = std::move(exact);
  firstRoom_ = used;
  next_ = end_ = blocks_[0].get() + used;
}

int32_t ResultTable::FindColumn(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (EqualsIgnoringAsciiCase(columns_[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace kq::ado
