#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/cell_style.h"

namespace kq::workbook {

// Index of a style in a workbook's StyleTable. 0 is the default style (Arial 10, General).
using StyleId = uint32_t;

// The workbook's shared, interned styles: equal styles get the same id, so cells hold a
// small id instead of a style each.
class KQ_API StyleTable {
 public:
  StyleTable();
  ~StyleTable();
  StyleTable(const StyleTable&);
  StyleTable& operator=(const StyleTable&);

  StyleId Intern(const CellStyle& style);
  const CellStyle& Get(StyleId id) const;  // REQUIRES: id < size()
  size_t size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kq::workbook
