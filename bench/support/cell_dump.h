#pragma once
// What the peers and the floor of a whole-job benchmark write: the cells of our own output,
// and the records of its workbook stream.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/workbook/workbook.h"

namespace kq::bench {

// Every stored cell of `book`, sheet by sheet, in row then column order, one line each:
// "S\tname" opens a sheet; "n|s|b|f|z\trow\tcolumn\tvalue" (0-based) is a number, a text, a
// boolean (0 or 1), a formula without its "=" or a blank (kept for its format; no value).
// Texts and names have "\\", tab and new line escaped as "\\\\", "\\t" and "\\n". Error
// values are left out. Returns the number of cells written.
size_t DumpCells(const workbook::Workbook& book, const std::string& path);

// The workbook stream of the .xls file at `path`, where each of its records begins and, last,
// where the last one ends; for an .xlsx package, its bytes in 64 KB pieces.
struct RawRecords {
  std::vector<uint8_t> stream;
  std::vector<size_t> starts;
};
RawRecords ReadRawRecords(const std::string& path);

// Writes the records one by one, as a writer holding them would, into `path`.
void WriteRawRecords(const RawRecords& records, const std::string& path);

}  // namespace kq::bench
