// template/: template machinery both engines share; uses export/, module/ and the platform.
#pragma once
// The frame both report engines run in: the template check, the copy, the hidden spreadsheet
// application, the report sheet, the finishing steps, and the three ways a run ends early.
// An engine is then one function that names its own steps in order:
//
//   Int16 ExportSomeReport(ExportRequest& request) {
//     EngineRun run(request, kSomeEndings);
//     return run.Guarded([&]() -> Int16 {
//       if (!run.TemplateExists()) return kRunFailed;        // box 1025 with the path
//       run.OpenCopy();                                       // copy, hidden app, open
//       Layout layout = Scan(run.TemplateSheet(), ...);
//       if (!usable) return run.EndWithoutReport();           // the missing-mark ending
//       Ref<ado::Recordset> rows = Query(...);
//       if (rows->RecordCount() < 1) return run.EndNoRows();  // its text, no report
//       excel::Worksheet report = run.MakeReportSheet(name, widths);
//       run.StartProgress(rows->RecordCount());
//       ... the fill, calling run.SetProgress(done) ...
//       run.Finish([&] { ...a step of its own... });           // each ignores its failure
//       run.CopyPageSetup(report);
//       run.SaveReport();                                      // a failure fails the run
//       run.ShowApplication();
//       run.EmptyClipboard();
//       run.HideProgressBar();
//       return written;                                        // objects released on return
//     });
//   }
//
// The template is copied to a hidden file beside OutputPath (fs::HeldTemporary), and the
// workbook is opened from there. OutputPath itself is written once, by SaveReport, with the
// filled workbook; every other ending removes the hidden copy, so no file under a report's
// name ever holds the bare template, and what a killed run left is removed by the next.
//
// Any RuntimeError thrown inside Guarded, before or after the application started, ends the
// run in the failure handler: a box (OK and Cancel, title string 101) with the number and
// description, then the workbook is closed without saving and the hidden application quits,
// so that no invisible instance keeps the output file open. The result is then -1 and
// LastErrorText stays empty.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "platform/basic/checked_int.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/unknown.h"
#include "platform/excel/application.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"
#include "platform/fs/held_temporary.h"

namespace kq::common {

inline constexpr int16_t kRunFailed = -1;

// Where the two dialects' frames differ: string numbers of their own tables, and the text of
// the failure box (tallysheet words a missing path its own way).
struct EngineEndings {
  int noRowsText;         // LastErrorText of the no-rows ending
  int templateSheetName;  // the template sheet's name once the report sheet exists
  // The failure box's text; the number and description (FailureText) when empty.
  std::function<std::string(const RuntimeError&, const ExportRequest&)> failureText;
};

// The sheets of `book` other than `templateSheet` that hold one of `names` (letter case
// ignored, as sheet names are compared): each would stop an export that gives those names to
// its template and report sheets. The engines and the template checker ask the same.
std::vector<std::string> SheetsInTheWay(const excel::Workbook& book,
                                        const excel::Worksheet& templateSheet,
                                        const std::vector<std::string>& names);

class EngineRun {
 public:
  // Starts the run: LastErrorText emptied.
  EngineRun(ExportRequest& request, EngineEndings endings);
  ~EngineRun();
  EngineRun(const EngineRun&) = delete;
  EngineRun& operator=(const EngineRun&) = delete;

  // Runs `steps` and returns their result, or ends in the failure handler and returns -1.
  Int16 Guarded(const std::function<Int16()>& steps);

  // False, after box 1025 with the path on its second line, when no file is at TemplatePath.
  bool TemplateExists();
  // Copies the template into a hidden file beside OutputPath, then creates the application
  // with CreateObject("Excel.Application"), hides it and opens the copy; its active sheet
  // becomes the template sheet.
  void OpenCopy();

  excel::Application& Application() const;  // REQUIRES: OpenCopy has run
  excel::Workbook& Workbook() { return book_; }
  excel::Worksheet& TemplateSheet() { return templateSheet_; }
  ExportRequest& Request() { return request_; }

  // The missing-mark ending: closes the application's workbooks unsaved and quits it; the
  // copy goes and nothing is left under the report's name. Returns -1.
  Int16 EndWithoutReport();
  // The no-rows ending: LastErrorText takes the dialect's text, then as EndWithoutReport.
  Int16 EndNoRows();
  // Saves the filled workbook as OutputPath (replacing a file or a link there) and drops the
  // hidden copy. Part of the export, not a finishing step: a failure (a full disk, a
  // workbook the format cannot hold) raises and ends the run in the failure handler.
  void SaveReport();

  // Names the template sheet, copies it in front of itself, names the copy `reportName`,
  // (raising 1004 naming the sheet first when another sheet holds either name, SheetsInTheWay)
  // deletes the copy's rows 1 to 200, gives it the template sheet's own names again (the
  // deletion left them at #REF!) and gives its columns 1, 2, ... the widths (in characters)
  // of `columnWidths`. Returns the copy, the report sheet.
  excel::Worksheet MakeReportSheet(const std::string& reportName,
                                   std::span<const double> columnWidths);

  // The progress bar, when the request has one: maximum rows + 1, minimum and value 0,
  // visible; then the number of rows done.
  void StartProgress(Int32 rows);
  void SetProgress(Int32 done);

  // Finishing steps: each runs and ignores its own failure.
  void Finish(const std::function<void()>& step);
  void ShowApplication();
  void EmptyClipboard();
  void HideProgressBar();
  // The report sheet takes the template sheet's paper size, print quality and orientation.
  void CopyPageSetup(const excel::Worksheet& report);

 private:
  void FailureEnding(const RuntimeError& e);
  void Release();

  ExportRequest& request_;
  EngineEndings endings_;
  std::unique_ptr<fs::HeldTemporary> copy_;  // the template's copy, until saved or ended
  Ref<excel::Application> app_;      // null until OpenCopy creates it, and after an ending
  excel::Workbook book_;             // the active workbook right after opening
  excel::Worksheet templateSheet_;   // its active sheet right after opening
};

}  // namespace kq::common
