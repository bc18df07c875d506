#pragma once
#include <cstdint>
#include <memory>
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

  // Values are appended row by row, column by column. Inline, as is Value: a large result
  // passes every one of its values through them.
  void AppendNull() {
    Cell cell{};
    cell.kind = Kind::Null;
    Push(cell);
  }
  void AppendInteger(int64_t value) {  // Int32 when it fits, else Double
    if (value < INT32_MIN || value > INT32_MAX) return AppendReal(static_cast<double>(value));
    Cell cell{};
    cell.i = static_cast<int32_t>(value);
    cell.kind = Kind::Int32;
    Push(cell);
  }
  void AppendReal(double value) {
    Cell cell{};
    cell.d = value;
    cell.kind = Kind::Double;
    Push(cell);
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
    const Cell& cell = blocks_[index >> kBlockShift][index & (kBlockCells - 1)];
    switch (cell.kind) {
      case Kind::Null: return Variant::MakeNull();
      case Kind::Int32: return Variant(cell.i);
      case Kind::Double: return Variant(cell.d);
      case Kind::Date: return Variant(Date(cell.d));
      case Kind::Text: return Variant(cell.length ? std::string(cell.text, cell.length) : std::string());
    }
    return Variant::MakeNull();
  }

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
  static constexpr size_t kFirstCells = 64;  // the first block's room, doubled up to kBlockCells

  void Push(const Cell& cell) {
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
    Cell cell{};
    cell.text = texts_.Add(text).data();
    cell.length = static_cast<uint32_t>(text.size());
    cell.kind = Kind::Text;
    Push(cell);
  }
  [[noreturn]] static void TextTooLong();

  std::vector<Column> columns_;
  size_t columnCount_;  // of columns_
  // The cells, row-major: every block of kBlockCells and full but the last, or a first
  // block alone, of firstRoom_.
  std::vector<std::unique_ptr<Cell[]>> blocks_;
  size_t firstRoom_ = 0;
  Cell* next_ = nullptr;  // where the next cell goes in the last block
  Cell* end_ = nullptr;   // the end of the last block
  TextArena texts_;        // every text value
  size_t nextColumn_ = 0;  // the column of the next value appended
};

}  // namespace kq::ado
