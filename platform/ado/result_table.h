#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/text_arena.h"
#include "platform/basic/variant.h"

namespace kq::ado {

// The rows of one command result, held compactly: one 8-byte cell per value and the texts in
// an arena, so 100,000 rows of 20 columns take about 16 MB plus their text. Cells fill blocks
// of kBlockCells that stay where they are (only the first grows, up to that size), so a large
// result is written once instead of being copied as it grows and again to fit: the memory
// touched is what a first read must fault in, and that costs more than the copies.
// Internal to this layer; Recordset is its public face.
class ResultTable {
 public:
  struct Column {
    std::string name;     // as the database names it (alias or column name)
    bool isDate = false;  // declared DATE or DATETIME: stored dates read as Date values
  };

  explicit ResultTable(std::vector<Column> columns);

  // Values are appended row by row, column by column. Inline, as is Value: a large result
  // passes every one of its values through them.
  void AppendNull() { Push(Tagged(kNullTag, 0)); }
  void AppendInteger(int64_t value) {  // Int32 when it fits, else Double
    if (value < INT32_MIN || value > INT32_MAX) return AppendReal(static_cast<double>(value));
    Push(Tagged(kInt32Tag, static_cast<uint32_t>(static_cast<int32_t>(value))));
  }
  void AppendReal(double value) {
    // Every NaN is the one quiet NaN, whose bits are no tag's.
    Push(std::bit_cast<uint64_t>(std::isnan(value) ? std::numeric_limits<double>::quiet_NaN()
                                                   : value));
  }
  // In a date column a stored date becomes a Date value; any other text stays text.
  void AppendText(std::string_view text) {
    if (columns_[nextColumn_].isDate) return AppendInDateColumn(text);
    AppendString(text);
  }
  // Gives back the room a small result reserved for growth once the last row is in.
  void Seal();

  int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  int64_t RowCount() const {
    return columns_.empty() ? 0 : static_cast<int64_t>(CellCount() / columns_.size());
  }
  const Column& column(int32_t index) const { return columns_[index]; }
  // The first column of that name, ignoring ASCII letter case; -1 when there is none.
  int32_t FindColumn(std::string_view name) const;
  Variant Value(int64_t row, int32_t column) const {
    const size_t index = static_cast<size_t>(row) * columns_.size() + static_cast<size_t>(column);
    const Cell cell = blocks_[index >> kBlockShift][index & (kBlockCells - 1)];
    switch (cell >> kPayloadBits) {
      case kNullTag:
        return Variant::MakeNull();
      case kInt32Tag:
        return Variant(static_cast<int32_t>(static_cast<uint32_t>(cell)));
      case kDateTag:
        return Variant(Date(dates_[cell & kPayloadMask]));
      case kTextTag:
        return Variant(std::string(texts_.Text(cell & kPayloadMask)));
      default:
        return Variant(std::bit_cast<double>(cell));
    }
  }

 private:
  // A Double is its own bits. Any other value is a negative NaN that no arithmetic makes (it
  // makes the quiet NaN, and AppendReal keeps to it), its kind in the top 16 bits and the
  // value in the 48 below: an Int32's bits, a Date's index in dates_, a text's handle.
  using Cell = uint64_t;
  static constexpr int kPayloadBits = 48;
  static constexpr uint64_t kPayloadMask = (uint64_t{1} << kPayloadBits) - 1;
  static constexpr uint64_t kNullTag = 0xFFF9, kInt32Tag = 0xFFFA, kDateTag = 0xFFFB,
                            kTextTag = 0xFFFC;
  static constexpr Cell Tagged(uint64_t tag, uint64_t payload) {
    return tag << kPayloadBits | payload;
  }
  static constexpr int kBlockShift = 17;
  static constexpr size_t kBlockCells = size_t{1} << kBlockShift;  // 1 MB
  static constexpr size_t kFirstCells = 64;  // the first block's room, doubled up to kBlockCells

  void Push(Cell cell) {
    if (next_ == end_) MakeRoom();
    *next_++ = cell;
    if (++nextColumn_ == columnCount_) nextColumn_ = 0;
  }
  // Doubles the first block while it is smaller than kBlockCells, else opens another.
  void MakeRoom();
  size_t CellCount() const {
    return blocks_.empty() ? 0
                           : (blocks_.size() - 1) * kBlockCells +
                                 static_cast<size_t>(next_ - blocks_.back().get());
  }
  void AppendInDateColumn(std::string_view text);
  void AppendString(std::string_view text) {
    // SQLite caps a value at 1,000,000,000 bytes by default; the check guards a build that
    // raised the cap.
    if (text.size() > UINT32_MAX) TextTooLong();
    Push(Tagged(kTextTag, texts_.Add(text)));
  }
  [[noreturn]] static void TextTooLong();

  std::vector<Column> columns_;
  size_t columnCount_;  // of columns_
  // The cells, row-major: every block of kBlockCells and full but the last, or a first
  // block alone, of firstRoom_.
  std::vector<std::unique_ptr<Cell[]>> blocks_;
  size_t firstRoom_ = 0;
  Cell* next_ = nullptr;       // where the next cell goes in the last block
  Cell* end_ = nullptr;        // the end of the last block
  TextArena texts_;            // every text value
  std::vector<double> dates_;  // every Date value's serial
  size_t nextColumn_ = 0;      // the column of the next value appended
};

}  // namespace kq::ado
