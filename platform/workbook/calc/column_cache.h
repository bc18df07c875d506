#pragma once
// Internal: the columns that long references read, copied in one pass over their sheet.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/workbook/cell_view.h"

namespace kq::workbook {
class Workbook;
}

namespace kq::workbook::calc {

// A sheet is stored row by row, so that reading one column of thousands of rows touches a
// new part of memory at every row, once for each column. Sums under long columns read them
// from here instead: copied row by row once, then read down each column.
class ColumnCache {
 public:
  // References of more rows than this are worth the copy. (A monthly block's 31 day rows
  // are not: read once per column from memory still at hand, they cost less than the copy.)
  static constexpr int kTallRows = 256;

  // Columns `first`..`last` of sheet `sheet` are read by a long reference.
  void Want(int sheet, int first, int last);
  // Copies the wanted columns, each sheet in one pass; beyond a bound of memory the rest are
  // left to be read from their sheet.
  void Fill(const Workbook& book);

  // A stored cell as copied: the value, or for a formula the formula.
  struct Entry {
    union {
      double number;
      const std::string* text;
      const Formula* formula;
    };
    CellView::Kind kind;
    bool boolean;
    CellError error;
  };
  // Column `column` of `sheet` by row - 1, up to the sheet's last used row; nullptr when it
  // was not copied.
  const std::vector<Entry>* Column(int sheet, int column) const;

 private:
  // By sheet and column - 1: whether wanted, and the copy.
  std::vector<std::vector<bool>> wanted_;
  std::vector<std::vector<std::vector<Entry>>> columns_;
  std::vector<std::vector<bool>> filled_;
};

}  // namespace kq::workbook::calc
