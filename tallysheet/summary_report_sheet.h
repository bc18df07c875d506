#pragma once
#include <string>

#include "tallysheet/summary_layout.h"

namespace kq::excel {
class Worksheet;
}
namespace kq::ui {
class ProgressBar;
}

namespace kq::tallysheet {

// The report sheet of a summary: the scanned template sheet, named "模版", is copied in front
// of itself; the copy, named `title`, is cleared (rows 1:200), takes the layout's widths, the
// layout up to its last row (columns as far as ColumnAbsRef reaches), the title and the
// heights. The progress bar is shown with `recordCount` + 1 steps. Returns the report sheet.
excel::Worksheet MakeSummaryReportSheet(excel::Worksheet& templateSheet, const SummaryLayout& layout,
                                        const std::string& title, int32_t recordCount,
                                        ui::ProgressBar* progressBar);

}  // namespace kq::tallysheet
