#include "host/kqhost/report_pdf.h"

#include <stdexcept>

#include "host/kqhost/program.h"
#include "platform/basic/runtime_error.h"
#include "platform/fs/file_system.h"
#include "platform/workbook/workbook.h"
#include "platform/excel/workbook_file.h"

namespace kq::host {

namespace fs = std::filesystem;

fs::path PdfBeside(const fs::path& report) {
  fs::path pdf = report;
  return pdf.replace_extension(".pdf");
}

void PrintReportSheet(const excel::Workbook& book, const fs::path& pdf) {
  const std::string office = FindOffice();
  if (office.empty())
    throw std::runtime_error("LibreOffice (soffice) is not installed, so no PDF can be made");
  ScratchFolder scratch("kqhost-pdf");
  // In the report's own format: what an .xlsx report holds need not fit an .xls file.
  const excel::FileFormat format = excel::FormatOfName(book.FullName());
  const fs::path copy = scratch.path() / (format == excel::FileFormat::Xlsx ? "report.xlsx" : "report.xls");
  try {
    // The copy is read back rather than the open workbook changed, which stays as the user
    // has it.
    book.SaveCopyAs(copy.string());
    std::unique_ptr<workbook::Workbook> printed = excel::LoadWorkbookFile(copy.string());
    const size_t report = static_cast<size_t>(printed->activeSheet);
    for (size_t i = 0; i < printed->SheetCount(); ++i) printed->Sheet(i).hidden = i != report;
    printed->firstVisibleTab = printed->activeSheet;
    excel::SaveWorkbookFile(*printed, copy.string(), format);
  } catch (const RuntimeError& e) {
    throw std::runtime_error("cannot write the workbook for LibreOffice: " + e.description());
  }
  // A profile of its own, so a LibreOffice the person has open does not take the job.
  const int status =
      RunProgram({office, "-env:UserInstallation=file://" + (scratch.path() / "profile").string(),
                  "--headless", "--norestore", "--convert-to", "pdf", "--outdir",
                  scratch.path().string(), copy.string()});
  const fs::path made = scratch.path() / "report.pdf";
  std::error_code ec;
  if (status != 0 || !fs::is_regular_file(made, ec))
    throw std::runtime_error("LibreOffice made no PDF of " + book.FullName() + " (exit status " +
                             std::to_string(status) + ")");
  try {
    kq::fs::CopyFile(made.string(), pdf.string());
  } catch (const RuntimeError& e) {
    throw std::runtime_error(e.description());
  }
}

}  // namespace kq::host
