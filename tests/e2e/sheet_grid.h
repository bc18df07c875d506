#pragma once
// A workbook's first sheet as rows of texts, read by LibreOffice (formulas computed by it), and
// its pages as LibreOffice prints them.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/xls/interop_tools.h"

namespace kq::e2e {

using Grid = std::vector<std::vector<std::string>>;

// Lines of cells split at `separator`; a cell quoted by the CSV writer loses its quotes.
inline Grid ParseGrid(const std::string& text, char separator) {
  Grid grid;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream parts(line);
    while (std::getline(parts, cell, separator)) {
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
    }
    grid.push_back(cells);
  }
  return grid;
}

// Row and column from 0; empty text outside the grid.
inline std::string Cell(const Grid& g, size_t row, size_t column) {
  return row < g.size() && column < g[row].size() ? g[row][column] : std::string();
}

// LibreOffice's first sheet as tab-separated values, written into `outDir`: values in full,
// not as the cells' number formats show them.
inline Grid LibreOfficeGrid(const std::filesystem::path& book,
                            const std::filesystem::path& outDir) {
  std::filesystem::create_directories(outDir);
  const xls::testing::CommandResult r = xls::testing::SofficeConvert(
      {book.string()}, "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,false", outDir);
  std::ifstream in(outDir / (book.stem().string() + ".csv"));
  if (r.status != 0 || !in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return ParseGrid(text.str(), '\t');
}

// The workbook's first sheet printed to PDF by LibreOffice into `outDir`, as a spreadsheet
// application prints the active sheet (LibreOffice's own export would print every sheet).
// Returns the PDF's path, or an empty path with `log` telling why.
inline std::filesystem::path PrintFirstSheet(const std::filesystem::path& book,
                                             const std::filesystem::path& outDir,
                                             std::string& log) {
  namespace fs = std::filesystem;
  const fs::path flat = outDir / "flat";
  xls::testing::CommandResult r = xls::testing::SofficeConvert({book.string()}, "fods", flat);
  std::ifstream in(flat / (book.stem().string() + ".fods"));
  if (r.status != 0 || !in) {
    log = r.output;
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  // Every table after the first is marked as not printed.
  std::string document = text.str();
  const std::string table = "<table:table table:name=";
  for (size_t at = document.find(table); at != std::string::npos;) {
    at = document.find(table, at + 1);
    if (at != std::string::npos)
      document.insert(at + std::string("<table:table").size(), " table:print=\"false\"");
  }
  const fs::path printed = outDir / "printed";
  fs::create_directories(printed);
  std::ofstream(printed / (book.stem().string() + ".fods")) << document;
  r = xls::testing::SofficeConvert({(printed / (book.stem().string() + ".fods")).string()}, "pdf",
                                   outDir);
  const fs::path pdf = outDir / (book.stem().string() + ".pdf");
  if (r.status != 0 || !fs::exists(pdf)) {
    log = r.output;
    return {};
  }
  return pdf;
}

// The text of each page of a PDF (pdftotext), in order.
inline std::vector<std::string> PdfPages(const std::filesystem::path& pdf) {
  const xls::testing::CommandResult r =
      xls::testing::RunCommand("pdftotext -layout " + xls::testing::Quote(pdf.string()) + " -");
  std::vector<std::string> pages;
  if (r.status != 0) return pages;
  std::istringstream all(r.output);
  for (std::string page; std::getline(all, page, '\f');)
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
  return pages;
}

// The page count pdfinfo reads; -1 when it cannot.
inline int PdfPageCount(const std::filesystem::path& pdf) {
  const xls::testing::CommandResult r =
      xls::testing::RunCommand("pdfinfo " + xls::testing::Quote(pdf.string()));
  std::smatch m;
  if (r.status != 0 || !std::regex_search(r.output, m, std::regex(R"(Pages:\s+([0-9]+))")))
    return -1;
  return std::stoi(m[1].str());
}

}  // namespace kq::e2e
