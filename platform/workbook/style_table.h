#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/cell_style.h"

namespace kq::workbook {

// Index of a style in a workbook's StyleTable. 0 is the default style: what cells without a
// format of their own show, and the font column widths are measured in. A new workbook's is
// Arial 10, General; a workbook read from a file has the file's.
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
  // Makes `style` the default style (id 0). Throws std::logic_error once other styles are
  // interned: their ids were chosen against the old default.
  void SetDefault(const CellStyle& style);
  const CellStyle& Get(StyleId id) const;  // REQUIRES: id < size()
  size_t size() const;
  // Changes whenever the table does (a style added, the default set, the table assigned);
  // never the same for two tables.
  uint64_t revision() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kq::workbook
