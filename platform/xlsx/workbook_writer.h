#pragma once
#include <string>

#include "platform/workbook/workbook.h"
#include "platform/xlsx/zip_writer.h"

namespace kq::xlsx {

// Fills `zip` with the package of `book` and finishes it. Throws RuntimeError 1004 naming
// what the format cannot hold (no sheet, a sheet name too long, a package over 4 GB).
void WriteWorkbook(const workbook::Workbook& book, ZipWriter& zip);
// The package's bytes.
std::string WriteWorkbook(const workbook::Workbook& book);

}  // namespace kq::xlsx
