#pragma once
#include <cstdint>
#include <vector>

#include "platform/workbook/workbook.h"

namespace kq::xls {

// The bytes of an Excel 97-2003 file holding `book`. Throws RuntimeError 1004 naming what
// the format cannot hold (a formula that cannot be encoded, too many cell formats, a
// sheet name too long).
std::vector<uint8_t> WriteWorkbook(const workbook::Workbook& book);

}  // namespace kq::xls
