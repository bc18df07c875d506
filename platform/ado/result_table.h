#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/text_arena.h"
#include "platform/basic/variant.h"

namespace kq::ado {

// The rows of one command result, held compactly: one 16-byte cell per value and the texts in
// an arena, so 100,000 rows of 20 columns take about 32 MB plus their text. Cells fill blocks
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

  // Values are appended row by row, column by column.
  void AppendNull();
  void AppendInteger(int64_t value);  // Int32 when it fits, else Double
  void AppendReal(double value);
  // In a date column a stored date becomes a Date value; any other text stays text.
  void AppendText(std::string_view text);
  // Gives back the room a small result reserved for growth once the last row is in.
  void Seal();

  int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  int64_t RowCount() const {
    return columns_.empty() ? 0 : static_cast<int64_t>(cellCount_ / columns_.size());
  }
  const Column& column(int32_t index) const { return columns_[index]; }
  // The first column of that name, ignoring ASCII letter case; -1 when there is none.
  int32_t FindColumn(std::string_view name) const;
  Variant Value(int64_t row, int32_t column) const;

 private:
  enum class Kind : uint8_t { Null, Int32, Double, Date, Text };
  struct Cell {
    union {
      int32_t i;
      double d;          // Double, or the serial of a Date
      const char* text;  // Text: its bytes in texts_
    };
    uint32_t length;  // Text: its bytes
    Kind kind;
  };
  static_assert(sizeof(Cell) == 16);
  static constexpr int kBlockShift = 16;
  static constexpr size_t kBlockCells = size_t{1} << kBlockShift;  // 1 MB

  void Push(const Cell& cell) {
    std::vector<Cell>& block = blocks_.back();
    if (block.size() == kBlockCells) {
      PushIntoNewBlock(cell);
    } else {
      block.push_back(cell);
    }
    ++cellCount_;
    if (++nextColumn_ == columns_.size()) nextColumn_ = 0;
  }
  void PushIntoNewBlock(const Cell& cell);

  std::vector<Column> columns_;
  std::vector<std::vector<Cell>> blocks_;  // the cells, row-major; every block but the last full
  size_t cellCount_ = 0;
  TextArena texts_;        // every text value
  size_t nextColumn_ = 0;  // the column of the next value appended
};

}  // namespace kq::ado
