#pragma once
#include <functional>

#include "export/export_request.h"
#include "platform/basic/checked_int.h"

namespace kq::common {

// The one way from the export command to a report engine. Each deliverable installs its
// engine entry point when it loads (monthsheet ExportMonthlyReport, tallysheet
// ExportSummaryReport); tests install their own.
//
// An engine returns what it wrote (0 or more) or a negative number for a failure, and may
// leave its own message in LastErrorText. It handles its failures itself.
using ReportEngine = std::function<Int16(ExportRequest& request)>;

// Replaces the installed engine; an empty engine uninstalls it.
void InstallReportEngine(ReportEngine engine);

// Runs the installed engine. Raises RuntimeError 91 when none is installed.
Int16 RunReportEngine(ExportRequest& request);

}  // namespace kq::common
