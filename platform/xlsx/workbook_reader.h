#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "platform/workbook/workbook.h"

namespace kq::xlsx {

// The workbook an .xlsx package holds. Throws FormatError naming what is wrong: not a zip
// archive, no workbook part, damaged or unsafe parts (see ZipReader and ParseXmlPart).
// What the model cannot hold is listed in droppedOnOpen.
std::unique_ptr<workbook::Workbook> ReadWorkbook(std::span<const uint8_t> bytes);

}  // namespace kq::xlsx
