#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/variant.h"

namespace kq::ado {

// The rows of one command result, held compactly: one 16-byte cell per value and all texts
// in one shared buffer, so 100,000 rows of 20 columns take about 32 MB plus their text.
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
  // Gives back the room reserved for growth once the last row is in.
  void Seal();

  int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  int64_t RowCount() const { return columns_.empty() ? 0 : cells_.size() / columns_.size(); }
  const Column& column(int32_t index) const { return columns_[index]; }
  // The first column of that name, ignoring ASCII letter case; -1 when there is none.
  int32_t FindColumn(std::string_view name) const;
  Variant Value(int64_t row, int32_t column) const;

 private:
  enum class Kind : uint8_t { Null, Int32, Double, Date, Text };
  struct Cell {
    union {
      int32_t i;
      double d;         // Double, or the serial of a Date
      uint64_t offset;  // Text: start in text_
    };
    uint32_t length;  // Text: bytes in text_
    Kind kind;
  };
  static_assert(sizeof(Cell) == 16);

  void Push(const Cell& cell) {
    cells_.push_back(cell);
    if (++nextColumn_ == columns_.size()) nextColumn_ = 0;
  }

  std::vector<Column> columns_;
  std::vector<Cell> cells_;  // row-major
  std::string text_;         // every text value, back to back
  size_t nextColumn_ = 0;    // the column of the next value appended
};

}  // namespace kq::ado
