#pragma once
#include <filesystem>

#include "platform/excel/workbook.h"

namespace kq::host {

// Writes `pdf` (whole or not at all): the workbook's active sheet, the report, as LibreOffice
// prints it headless. LibreOffice prints every sheet of a workbook, so the others (the
// template sheet 模版 of a report) are hidden in the copy it is given. Throws
// std::runtime_error naming what failed: LibreOffice missing, a conversion that gave no PDF.
void PrintReportSheet(const excel::Workbook& book, const std::filesystem::path& pdf);

// The PDF written beside a report: its path with the extension .pdf.
std::filesystem::path PdfBeside(const std::filesystem::path& report);

}  // namespace kq::host
