// The workbooks a run hands to the user: reported as they appear, saved on command and at
// the end of a batch run.
#include "host/kqhost/script_runner.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "host/kqhost/report_pdf.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/desktop.h"
#include "platform/excel/workbook.h"

namespace kq::host {

void ScriptRunner::Save(const Words& words) {
  if (words.size() == 1) SaveWorkbooks();
  else SaveWorkbooksInto(words[1].text);
}

// Prints the report sheet of each open workbook to a PDF, beside the report or in the folder
// given. The flush comes first so that a workbook is announced before its PDF is.
void ScriptRunner::PrintPdf(const Words& words) {
  FlushHandedOver();
  std::optional<std::filesystem::path> folder;
  if (words.size() == 2) {
    folder = words[1].text;
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec) throw RuntimeError(ErrorNumber::kPathNotFound, "Path not found: " + folder->string() + ": " + ec.message());
  }
  for (const auto& workbook : excel::Desktop::Instance().Workbooks()) {
    const std::filesystem::path report = std::filesystem::path(workbook.FullName()).lexically_normal();
    // Only the folder changes, not the base name: /d/Excel/a.xls becomes /d/Excel/a.pdf, or
    // out/a.pdf when the folder is "out".
    const std::filesystem::path pdf = PdfBeside(folder ? *folder / report.filename() : report);
    try {
      // A failure leaves the loop, so later workbooks are not printed, while PDFs already made
      // stay.
      PrintReportSheet(workbook, pdf);
    } catch (const std::runtime_error& e) {
      // A failed print is the command's failure, not the run's: the next line still runs.
      throw RuntimeError(ErrorNumber::kPathFileAccess, e.what());
    }
    out_ << "pdf: " << EscapeForEvent(pdf.string()) << "\n";
  }
}

void ScriptRunner::FlushHandedOver() {
  for (const auto& workbook : excel::Desktop::Instance().Workbooks()) {
    std::string path = workbook.FullName();
    // insert reports true only for a path not seen before, so each path is announced once however
    // often this is called.
    if (handedOver_.insert(path).second) out_ << "handed-over: " << EscapeForEvent(path) << "\n";
  }
}

void ScriptRunner::SaveWorkbooks() {
  FlushHandedOver();
  auto& desktop = excel::Desktop::Instance();
  // Saves everything before the first line is printed; if it throws, no workbook is reported or
  // recorded as saved.
  desktop.SaveAll();
  for (const auto& workbook : desktop.Workbooks()) {
    saved_.insert(workbook.FullName());
    out_ << "saved: " << EscapeForEvent(workbook.FullName()) << "\n";
  }
}

void ScriptRunner::SaveWorkbooksInto(const std::string& folder) {
  FlushHandedOver();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw RuntimeError(ErrorNumber::kPathNotFound, "Path not found: " + folder + ": " + ec.message());
  for (auto workbook : excel::Desktop::Instance().Workbooks()) {
    const std::string path = (std::filesystem::path(folder) / workbook.Name()).string();
    // A workbook that already lives at this path with a current file is not written again, but is
    // still recorded and reported as saved.
    if (path != workbook.FullName() || !workbook.FileIsCurrent()) workbook.SaveAs(path);
    // Now the workbook's own file: neither handed over anew nor saved again at the end.
    handedOver_.insert(path);
    saved_.insert(path);
    out_ << "saved: " << EscapeForEvent(path) << "\n";
  }
}

// Saves the workbooks whose path no earlier save has recorded. A current file is not rewritten,
// yet it counts as saved.
void ScriptRunner::SaveWhatIsLeft() {
  FlushHandedOver();
  for (auto workbook : excel::Desktop::Instance().Workbooks()) {
    const std::string path = workbook.FullName();
    if (saved_.count(path)) continue;
    try {
      if (!workbook.FileIsCurrent()) workbook.Save();
      saved_.insert(path);
      out_ << "saved: " << EscapeForEvent(path) << "\n";
    } catch (const RuntimeError& e) {
      // The error is printed and the loop goes on, so one workbook that cannot be saved does not
      // cost the others.
      out_ << "error: end of run: " << e.number() << ":" << EscapeForEvent(e.description()) << "\n";
    }
  }
}

}  // namespace kq::host
