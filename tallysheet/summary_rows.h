#pragma once
#include "platform/basic/checked_int.h"
#include "tallysheet/summary_layout.h"

namespace kq::common {
class EngineRun;
}
namespace kq::ado {
class Recordset;
}
namespace kq::excel {
class Worksheet;
}

namespace kq::tallysheet {

// One row per record from the layout's base row down: the model row copied and inserted
// above itself, its height, the running number in column 1 and each field's value ("0" for
// Null and zero), the run's progress advanced. The model row is deleted after the last
// record. Returns the number of rows written; a count beyond 32767 raises 6 "Overflow".
Int16 WriteSummaryRows(excel::Worksheet& report, const SummaryLayout& layout,
                       ado::Recordset& records, common::EngineRun& run);

// Every sum cell as "=Sum(E5:E24)" over the `rowsWritten` rows from the base row, at the
// place its template row has moved to (a sum in the header keeps its place).
void WriteSummarySums(excel::Worksheet& report, const SummaryLayout& layout, Int16 rowsWritten);

}  // namespace kq::tallysheet
