#pragma once
#include <string>

#include "tallysheet/summary_layout.h"

namespace kq::common {
class EngineRun;
}
namespace kq::excel {
class Worksheet;
}

namespace kq::tallysheet {

// The report sheet of a summary: the frame's copy of the scanned template sheet in front of
// it, named `title` and cleared, with the layout's widths; the progress bar shown for
// `recordCount` records; then the layout up to its last row pasted at A1 (as far as
// ColumnAbsRef reaches, column BR), the title, and the layout's heights.
excel::Worksheet MakeSummaryReportSheet(common::EngineRun& run, const SummaryLayout& layout,
                                        const std::string& title, int32_t recordCount);

}  // namespace kq::tallysheet
