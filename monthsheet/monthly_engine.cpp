// The monthly report engine. It is not part of this build yet: every export ends with a
// failure that says so in the dialog's status bar.
#include "monthsheet/monthly_engine.h"

namespace kq::monthsheet {

Int16 ExportMonthlyReport(common::ExportRequest& request) {
  request.LastErrorText = "The monthly report engine is not available in this build.";
  return Int16(-1);
}

}  // namespace kq::monthsheet
