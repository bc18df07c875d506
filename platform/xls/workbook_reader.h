#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "platform/workbook/workbook.h"

namespace kq::xls {

// Reads a BIFF8 workbook from the bytes of a compound file. Throws FormatError naming
// what is wrong: not a compound file, no Workbook stream, encrypted, older than BIFF8,
// damaged records.
std::unique_ptr<workbook::Workbook> ReadWorkbook(std::span<const uint8_t> file);

}  // namespace kq::xls
