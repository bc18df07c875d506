#include "platform/ado/result_table.h"

#include <limits>

#include "platform/ado/stored_date.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {

ResultTable::ResultTable(std::vector<Column> columns)
    : columns_(std::move(columns)), blocks_(1) {}

void ResultTable::PushIntoNewBlock(const Cell& cell) {
  blocks_.emplace_back().reserve(kBlockCells);
  blocks_.back().push_back(cell);
}

void ResultTable::AppendNull() {
  Cell cell{};
  cell.kind = Kind::Null;
  Push(cell);
}

void ResultTable::AppendInteger(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return AppendReal(static_cast<double>(value));
  Cell cell{};
  cell.i = static_cast<int32_t>(value);
  cell.kind = Kind::Int32;
  Push(cell);
}

void ResultTable::AppendReal(double value) {
  Cell cell{};
  cell.d = value;
  cell.kind = Kind::Double;
  Push(cell);
}

void ResultTable::AppendText(std::string_view text) {
  Cell cell{};
  if (columns_[nextColumn_].isDate) {
    if (std::optional<Date> date = ParseStoredDate(text)) {
      cell.d = date->serial();
      cell.kind = Kind::Date;
      Push(cell);
      return;
    }
  }
  // SQLite caps a value at 1,000,000,000 bytes by default; the check guards a build that
  // raised the cap.
  if (text.size() > std::numeric_limits<uint32_t>::max())
    throw RuntimeError(ErrorNumber::kOverflow, "A text value is too long for a record set.");
  cell.text = texts_.Add(text).data();
  cell.length = static_cast<uint32_t>(text.size());
  cell.kind = Kind::Text;
  Push(cell);
}

void ResultTable::Seal() {
  // A larger result's blocks are full but the last, whose pages untouched were never taken.
  if (blocks_.size() == 1) blocks_.front().shrink_to_fit();
}

int32_t ResultTable::FindColumn(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (EqualsIgnoringAsciiCase(columns_[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

Variant ResultTable::Value(int64_t row, int32_t column) const {
  const size_t index = static_cast<size_t>(row) * columns_.size() + static_cast<size_t>(column);
  const Cell& cell = blocks_[index >> kBlockShift][index & (kBlockCells - 1)];
  switch (cell.kind) {
    case Kind::Null:
      return Variant::MakeNull();
    case Kind::Int32:
      return Variant(cell.i);
    case Kind::Double:
      return Variant(cell.d);
    case Kind::Date:
      return Variant(Date(cell.d));
    case Kind::Text:
      return Variant(cell.length ? std::string(cell.text, cell.length) : std::string());
  }
  return Variant::MakeNull();
}

}  // namespace kq::ado
