#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/workbook/workbook.h"
#include "platform/xls/byte_source.h"

namespace kq::xls {

// Reads a BIFF8 workbook from the bytes of a compound file. Throws FormatError naming
// what is wrong: not a compound file, no Workbook stream, encrypted, older than BIFF8,
// damaged records.
// Of the file, only the compound file's header, FAT and directory and the streams kept are
// read.
std::unique_ptr<workbook::Workbook> ReadWorkbook(std::span<const uint8_t> file);
std::unique_ptr<workbook::Workbook> ReadWorkbook(const ByteSource& file);

// ReadWorkbook with every failure as the runtime's error: 1004 "Cannot open "NAME": why"
// (damage, not enough memory, ...); the file layer's numbers when the file cannot be read.
std::unique_ptr<workbook::Workbook> ReadWorkbookOrRaise(const ByteSource& file, const std::string& name);

}  // namespace kq::xls
