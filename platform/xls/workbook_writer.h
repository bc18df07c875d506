#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/workbook/workbook.h"
#include "platform/xls/compound_file_writer.h"

namespace kq::xls {

// The bytes of an Excel 97-2003 file holding `book`. Throws RuntimeError 1004 naming what
// the format cannot hold (a formula that cannot be encoded, too many cell formats, a
// sheet name too long).
std::vector<uint8_t> WriteWorkbook(const workbook::Workbook& book);

// The same file in pieces, for writing to disk without joining them first; it holds the
// workbook stream's bytes and refers to the kept streams of `book`, which must outlive it.
struct WorkbookFile {
  explicit WorkbookFile(const workbook::Workbook& book);  // throws as WriteWorkbook does
  WorkbookFile(const WorkbookFile&) = delete;
  WorkbookFile& operator=(const WorkbookFile&) = delete;

  std::vector<uint8_t> globals;  // the workbook stream: its globals, then the sheets
  std::vector<uint8_t> sheets;
  std::optional<CompoundFileImage> image;
};

}  // namespace kq::xls
