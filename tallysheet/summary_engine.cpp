// The summary report engine. It is not part of this build yet: every export ends with a
// failure that says so in the dialog's status bar.
#include "tallysheet/summary_engine.h"

namespace kq::tallysheet {

Int16 ExportSummaryReport(common::ExportRequest& request) {
  request.LastErrorText = "The summary report engine is not available in this build.";
  return Int16(-1);
}

}  // namespace kq::tallysheet
