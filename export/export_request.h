#pragma once
#include <string>
#include <vector>

#include "platform/basic/checked_int.h"
#include "platform/basic/date.h"

namespace kq::ui {
class ProgressBar;
}

namespace kq::common {

// What the export command hands to the engine of its deliverable: filled anew on every
// confirmation and read by the engine during the one call that follows. Fields that one
// deliverable does not use stay at their defaults.
struct ExportRequest {
  std::vector<std::string> EmployeeIds;    // in list order; empty in tallysheet's condition mode
  ui::ProgressBar* ProgressBar = nullptr;  // the dialog's; the engine shows, moves and hides it
  std::string TemplatePath;
  std::string OutputPath;
  std::string ReportTableName;  // the host's table name, unchanged
  Int16 DayCount;               // monthsheet: days from BeginDate to EndDate, both counted
  Date BeginDate;               // monthsheet
  Date EndDate;                 // monthsheet
  std::string YearText;
  std::string MonthText;      // tallysheet: "03" for March
  std::string TitleText;      // tallysheet: as typed
  std::string Condition;      // tallysheet: empty in ID mode
  std::string LastErrorText;  // written by the engine: its own failure message, or empty
  // Written by the engine: what the template holds that no report of it can keep (charts,
  // form controls, macros, ...), one line each, as the workbook's reader listed it.
  std::vector<std::string> LeftOut;
};

}  // namespace kq::common
