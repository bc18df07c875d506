// The summary report engine's entry point, installed as this deliverable's report engine
// when the library loads. The engine itself is not part of this build yet: every export
// ends with a failure that says so in the dialog's status bar.
#include "common/export_request.h"
#include "common/report_engine.h"

namespace kq::tallysheet {

Int16 ExportSummaryReport(common::ExportRequest& request) {
  request.LastErrorText = "The summary report engine is not available in this build.";
  return Int16(-1);
}

namespace {
const bool kInstalled = [] {
  common::InstallReportEngine(&ExportSummaryReport);
  return true;
}();
}  // namespace

}  // namespace kq::tallysheet
