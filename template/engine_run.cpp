/*
 * Carries a report from template to saved workbook through a hidden spreadsheet application. The
 * caller's steps run inside Guarded; OpenCopy fills the application, workbook and sheet members
 * that the later steps work on, so it has to come before them. MakeReportSheet derives the report
 * sheet from the template sheet, and SaveReport writes the result. The early endings, the failure
 * handler and the destructor meet in Release, which drops those members and the hidden copy.
 */
#include "template/engine_run.h"

#include <new>

#include "module/res_string.h"
#include "module/skip_on_failure.h"
#include "platform/basic/ascii_case.h"
#include "platform/com/create_object.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/page_setup.h"
#include "platform/excel/range.h"
#include "platform/fs/file_system.h"
#include "platform/fs/held_temporary.h"
#include "platform/ui/boxes.h"
#include "platform/ui/progress_bar.h"

namespace kq::common {

EngineRun::EngineRun(ExportRequest& request, EngineEndings endings)
    : request_(request), endings_(std::move(endings)) {
  request_.LastErrorText.clear();
}

// Covers the successful return, where no ending has released anything; after an ending the members
// are already empty and a second Release changes nothing.
EngineRun::~EngineRun() { Release(); }

Int16 EngineRun::Guarded(const std::function<Int16()>& steps) {
  try {
    return steps();
  } catch (const RuntimeError& e) {
    FailureEnding(e);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported like a runtime error, so it gets the same box and the same
    // clean-up of the hidden application.
    FailureEnding(RuntimeError(ErrorNumber::kOutOfMemory));
  }
  return Int16(kRunFailed);
}

bool EngineRun::TemplateExists() {
  if (fs::IsFile(request_.TemplatePath)) return true;
  ui::MsgBox(ResString(1025) + "\n" + request_.TemplatePath, ui::MsgBoxButtons::OKOnly,
             ui::MsgBoxIcon::None, BoxTitle());
  return false;
}

void EngineRun::OpenCopy() {
  // Hidden and held until the filled workbook is saved under the report's name: no file of
  // that name ever holds the bare template, and a killed run's copy is known as abandoned.
  copy_ = std::make_unique<fs::HeldTemporary>(request_.OutputPath);
  fs::CopyFile(request_.TemplatePath, *copy_, request_.OutputPath);
  app_ = QueryAs<excel::Application>(com::CreateObject("Excel.Application"));
  if (!app_) throw RuntimeError(ErrorNumber::kCantCreateObject);
  app_->SetVisible(false);
  app_->Workbooks().Open(copy_->Path());
  book_ = app_->ActiveWorkbook();
  templateSheet_ = book_.ActiveSheet();
  request_.LeftOut = book_.Model().droppedOnOpen;
}

excel::Application& EngineRun::Application() const {
  if (!app_) throw RuntimeError(ErrorNumber::kObjectNotSet);
  return *app_;
}

// Needs OpenCopy to have run, since Application() raises without an application. The release comes
// last, so the application has closed its workbooks before the hidden copy goes.
Int16 EngineRun::EndWithoutReport() {
  Application().Workbooks().Close();
  Application().Quit();
  Release();
  return Int16(kRunFailed);
}

Int16 EngineRun::EndNoRows() {
  request_.LastErrorText = ResString(endings_.noRowsText);
  return EndWithoutReport();
}

void EngineRun::SaveReport() {
  book_.SaveAs(request_.OutputPath);
  // Reached only when SaveAs succeeded. If it raises, the copy stays held until the failure
  // handler has closed the workbook, and Release drops it then.
  copy_.reset();
}

std::vector<std::string> SheetsInTheWay(const excel::Workbook& book,
                                        const excel::Worksheet& templateSheet,
                                        const std::vector<std::string>& names) {
  std::vector<std::string> inTheWay;
  const excel::Sheets sheets = book.Worksheets();
  for (int i = 1; i <= sheets.Count(); ++i) {
    const excel::Worksheet sheet = sheets.Item(Variant(i));
    // The template sheet is told apart by its position, not its name, because it may already bear
    // one of the wanted names without being in the way.
    if (sheet.Index() == templateSheet.Index()) continue;
    const std::string name = sheet.Name();
    for (const std::string& wanted : names)
      if (EqualsIgnoringAsciiCase(name, wanted)) {
        inTheWay.push_back(name);
        // Lists a sheet once even when several of the wanted names match it.
        break;
      }
  }
  return inTheWay;
}

excel::Worksheet EngineRun::MakeReportSheet(const std::string& reportName,
                                            std::span<const double> columnWidths) {
  // Checked before the first rename, so a clash is raised while the sheets still have the names
  // the template gave them.
  const std::vector<std::string> inTheWay =
      SheetsInTheWay(book_, templateSheet_, {ResString(endings_.templateSheetName), reportName});
  if (!inTheWay.empty())
    throw RuntimeError(ErrorNumber::kApplication,
                       "The template workbook has a sheet named \"" + inTheWay.front() +
                           "\" beside its template sheet: the report needs that name; rename "
                           "or remove that sheet.");
  templateSheet_.SetName(ResString(endings_.templateSheetName));
  templateSheet_.Copy(templateSheet_);
  // Copying a sheet makes the copy the active one, so this picks up the copy and not the template
  // sheet.
  excel::Worksheet report = book_.ActiveSheet();
  report.SetName(reportName);
  report.Rows("1:200").Delete(Variant(excel::xlShiftUp));
  // The deletion left the names the copy took from the template sheet pointing at #REF!; the
  // template's layout comes back from row 1, and its names (the print titles, LibreOffice's
  // copy of them, the designer's) with it.
  report.TakeNamesOf(templateSheet_);
  // Widths count from 0 and columns from 1: columnWidths[0] goes to column 1. Columns past the end
  // of the span keep the width they were copied with.
  for (size_t i = 0; i < columnWidths.size(); ++i)
    report.Columns(static_cast<int>(i) + 1).SetColumnWidth(columnWidths[i]);
  return report;
}

void EngineRun::StartProgress(Int32 rows) {
  ui::ProgressBar* bar = request_.ProgressBar;
  if (!bar) return;
  // For 100 rows the maximum is 101, so the last row leaves the bar just short of full; with 0
  // rows it is 1, still above the minimum. Adding after the conversion to double cannot overflow
  // the row count.
  bar->SetMax(static_cast<double>(rows.value()) + 1);
  bar->SetMin(0);
  bar->SetValue(0);
  bar->SetVisible(true);
}

void EngineRun::SetProgress(Int32 done) {
  if (request_.ProgressBar) request_.ProgressBar->SetValue(done.value());
}

void EngineRun::Finish(const std::function<void()>& step) { SkipOnFailure(step); }

void EngineRun::ShowApplication() {
  Finish([&] { Application().SetVisible(true); });
}

void EngineRun::EmptyClipboard() {
  Finish([] { excel::EmptyClipboard(); });
}

void EngineRun::HideProgressBar() {
  Finish([&] {
    if (request_.ProgressBar) request_.ProgressBar->SetVisible(false);
  });
}

void EngineRun::CopyPageSetup(const excel::Worksheet& report) {
  // The three settings share one step: if the print quality fails, the paper size is already taken
  // over but the orientation is not.
  Finish([&] {
    excel::PageSetup from = templateSheet_.PageSetup();
    excel::PageSetup to = report.PageSetup();
    to.SetPaperSize(from.PaperSize());
    to.SetPrintQuality(from.PrintQuality());
    to.SetOrientation(from.Orientation());
  });
}

void EngineRun::FailureEnding(const RuntimeError& e) {
  const std::string text =
      endings_.failureText ? endings_.failureText(e, request_) : FailureText(e);
  // The box has a guard of its own, so failing to show it does not keep the application from being
  // closed below.
  SkipOnFailure([&] {
    ui::MsgBox(text, ui::MsgBoxButtons::OKCancel, ui::MsgBoxIcon::None, BoxTitle());
  });
  // An application still hidden would keep the output file open where nobody sees it.
  if (app_ && !app_->HasQuit() && !app_->Visible()) {
    // Closing and quitting are guarded separately, so a workbook that will not close does not
    // prevent the Quit. False discards the changes without asking.
    SkipOnFailure([&] {
      if (book_ && !book_.IsClosed()) book_.Close(Variant(false));
    });
    SkipOnFailure([&] { app_->Quit(); });
  }
  Release();
}

// Goes from the sheet up to the application and only then to the copy, so the references to the
// opened file are gone before the file is.
void EngineRun::Release() {
  templateSheet_ = excel::Worksheet();
  book_ = excel::Workbook();
  app_ = Ref<excel::Application>();
  copy_.reset();
}

}  // namespace kq::common
