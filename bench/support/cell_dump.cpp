/*
 * Supplies the material other writers are measured with: a workbook's cells flattened to
 * tab-separated text, and a saved report cut into pieces. DumpCells walks a loaded workbook and
 * writes a line for each cell it keeps. ReadRawRecords finds the bounds of the pieces in a file,
 * and WriteRawRecords uses those bounds to put the same bytes out again.
 */
#include "cell_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/workbook/worksheet.h"
#include "platform/xls/compound_file_reader.h"

namespace kq::bench {

namespace {

// The backslash is doubled so that the text can be restored: otherwise a backslash followed by the
// letter t would read back as a tab.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

size_t DumpCells(const workbook::Workbook& book, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  size_t cells = 0;
  char number[40];
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    const workbook::Worksheet& sheet = book.Sheet(i);
    out << "S\t" << Escaped(sheet.name()) << '\n';
    sheet.ForEachCell([&](int row, int column, const workbook::Cell& cell) {
      const std::string at = std::to_string(row - 1) + '\t' + std::to_string(column - 1) + '\t';
      if (const double* n = std::get_if<double>(&cell.value)) {
        std::snprintf(number, sizeof number, "%.17g", *n);
        out << "n\t" << at << number << '\n';
      } else if (const std::string* s = std::get_if<std::string>(&cell.value)) {
        out << "s\t" << at << Escaped(*s) << '\n';
      } else if (const bool* b = std::get_if<bool>(&cell.value)) {
        out << "b\t" << at << (*b ? 1 : 0) << '\n';
      } else if (const workbook::Formula* f = std::get_if<workbook::Formula>(&cell.value)) {
        out << "f\t" << at << Escaped(f->text.substr(1)) << '\n';
      } else if (std::holds_alternative<std::monostate>(cell.value)) {
        out << "z\t" << at << '\n';  // a formatted blank
      } else {
        // Leaves the lambda before the count is raised, so the result equals the number of cell
        // lines.
        return;  // an error value: no peer writes those as cells of their own
      }
      ++cells;
    });
  }
  // A failed open or write leaves the stream in a failed state, so this one check covers both.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
  return cells;
}

RawRecords ReadRawRecords(const std::string& path) {
  std::vector<uint8_t> file = ReadFile(path);
  if (file.size() >= 2 && file[0] == 'P' && file[1] == 'K') {
    // An .xlsx package: its bytes as they stand, in pieces of the size a writer hands on.
    RawRecords records;
    records.stream = std::move(file);
    for (size_t at = 0; at < records.stream.size(); at += 65536) records.starts.push_back(at);
    records.starts.push_back(records.stream.size());
    return records;
  }
  const xls::CompoundFileReader reader{std::span<const uint8_t>(file)};
  std::optional<std::vector<uint8_t>> stream = reader.ReadStream("Workbook");
  if (!stream) throw std::runtime_error(path + " holds no workbook stream");
  RawRecords records;
  records.stream = std::move(*stream);
  size_t at = 0;
  while (at + 4 <= records.stream.size()) {
    // Two bytes of type, two of little-endian length, then the data: length bytes 08 02 mean 520,
    // so the next record begins 524 bytes on.
    const size_t length = records.stream[at + 2] | records.stream[at + 3] << 8;
    if (records.stream[at] == 0 && records.stream[at + 1] == 0 && length == 0) break;
    records.starts.push_back(at);
    at += 4 + length;
  }
  // A last record whose length runs past the stream leaves `at` beyond the end; the cap keeps this
  // bound a valid offset for WriteRawRecords.
  records.starts.push_back(std::min(at, records.stream.size()));  // where the last one ends
  return records;
}

void WriteRawRecords(const RawRecords& records, const std::string& path) {
  std::vector<uint8_t> out;
  out.reserve(records.stream.size());
  // N + 1 bounds describe N pieces. Comparing i + 1 also avoids the wrap-around of size() - 1 on
  // an empty list.
  for (size_t i = 0; i + 1 < records.starts.size(); ++i) {
    const size_t from = records.starts[i], to = records.starts[i + 1];
    out.insert(out.end(), records.stream.begin() + from, records.stream.begin() + to);
  }
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  for (size_t done = 0; done < out.size();) {
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n <= 0) {
      close(fd);
      throw std::runtime_error("cannot write " + path);
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace kq::bench
