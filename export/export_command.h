// export/: the export command and what it hands an engine; uses module/ and the platform.
#pragma once
#include <string>

#include "export/export_dialog.h"
#include "export/export_request.h"
#include "platform/basic/checked_int.h"
#include "platform/basic/date.h"

namespace kq::common {

// The command behind CmdConfirm: checks the choice, resolves the template and output, runs
// this deliverable's engine and reports in the dialog's status bar. It fills the module's
// ExportRequest; a RuntimeError outside the engine leaves it with the steps already done
// kept, and propagates: the dialog shows it as "number:description" under string 101.
void RunExportCommand(ExportDialog& dialog);

// The request of the last confirmation, kept until the next one.
ExportRequest& ExportRequestOfModule();

// The employee number of a list entry: up to and including the first blank of its first run
// of five blanks, trimmed; "" when the entry has no such run.
std::string EmployeeNumberOf(const std::string& entry);

// Calendar days from `begin` to `end`, both counted (0 or less when end is before begin).
// Raises 6 "Overflow" when the count leaves the 16-bit range.
Int16 DayCountOf(Date begin, Date end);

// tallysheet's month text: trimmed, with a "0" in front when its whole value is below 10.
std::string SummaryMonthText(const std::string& monthText);

}  // namespace kq::common
