#pragma once
#include <cstdint>
#include <vector>

#include "platform/excel/model/workbook.h"

namespace kq::xls {

// The bytes of an Excel 97-2003 file holding `book`. Throws RuntimeError 1004 naming what
// the format cannot hold (a formula that cannot be encoded, too many cell formats, a
// sheet name too long).
std::vector<uint8_t> WriteWorkbook(const excel::Workbook& book);

}  // namespace kq::xls
