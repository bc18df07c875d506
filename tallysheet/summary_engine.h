#pragma once
#include "export/export_request.h"
#include "platform/basic/checked_int.h"

namespace kq::tallysheet {

// The summary report: the number of employees written, or -1 for a failure with its text
// in request.LastErrorText.
Int16 ExportSummaryReport(common::ExportRequest& request);

}  // namespace kq::tallysheet
