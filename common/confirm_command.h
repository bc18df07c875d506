#pragma once

namespace kq::common {

class FrmMonthSheet;

// The command behind CmdConfirm: checks the choice, resolves the template and output, runs
// this deliverable's engine and reports in the dialog's status bar. Failures it does not
// report itself propagate as RuntimeError, which the dialog shows as "number:description"
// under string 101. Defined by the export command (common/export_command.cpp).
void RunExportCommand(FrmMonthSheet& dialog);

}  // namespace kq::common
