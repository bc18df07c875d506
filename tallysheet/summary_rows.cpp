#include "tallysheet/summary_rows.h"

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/basic/ascii_case.h"
#include "platform/excel/application.h"
#include "platform/excel/constants.h"
#include "platform/excel/worksheet.h"
#include "template/engine_run.h"

namespace kq::tallysheet {
namespace {

// Null and zero (a number, or a text that reads as one) are both written as "0".
Variant CellValueOf(const Variant& value) {
  if (value.IsNull() || value.Equals(Variant(int32_t{0}))) return Variant("0");
  return value;
}

// The position of each field's value in the records, found once: reading by name would
// search the columns for every cell. -1 for a name the records lack, read by name so that
// it fails as such a read does.
std::vector<int32_t> FieldOrdinals(const SummaryLayout& layout, const ado::Recordset& records) {
  std::vector<int32_t> ordinals;
  for (const SummaryField& field : layout.Fields) {
    int32_t found = -1;
    for (int32_t i = 0; i < records.FieldCount() && found < 0; ++i)
      if (EqualsIgnoringAsciiCase(records.FieldName(i), field.Name)) found = i;
    ordinals.push_back(found);
  }
  return ordinals;
}

}  // namespace

Int16 WriteSummaryRows(excel::Worksheet& report, const SummaryLayout& layout,
                       ado::Recordset& records, common::EngineRun& run) {
  const Variant shiftDown(int32_t{excel::xlShiftDown});
  const Variant shiftUp(int32_t{excel::xlShiftUp});
  const excel::StoredRowHeight modelHeight = layout.RowHeight(layout.BaseRow);
  Int32 outputRow = layout.BaseRow;
  Int16 rowsWritten = 0;
  const int32_t recordCount = records.RecordCount();
  const std::vector<int32_t> ordinals = FieldOrdinals(layout, records);
  for (int32_t k = 0; k < recordCount; ++k) {
    const std::string rowAddress =
        std::to_string(outputRow.value()) + ":" + std::to_string(outputRow.value());
    report.Rows(rowAddress).Copy();
    report.Rows(rowAddress).Insert(shiftDown);
    report.Rows(outputRow).SetStoredHeight(modelHeight);
    report.Cells(outputRow, 1).SetValue(Variant(k + 1));
    for (size_t f = 0; f < layout.Fields.size(); ++f) {
      const SummaryField& field = layout.Fields[f];
      const Variant value =
          ordinals[f] >= 0 ? records.Fields(ordinals[f]) : records.Fields(field.Name);
      report.Cells(outputRow, field.Column).SetValue(CellValueOf(value));
    }
    ++rowsWritten;
    ++outputRow;
    records.MoveNext();
    run.SetProgress(k + 1);
  }
  // The model row itself, now below the last written row.
  report.Rows(outputRow.value()).Delete(shiftUp);
  return rowsWritten;
}

void WriteSummarySums(excel::Worksheet& report, const SummaryLayout& layout, Int16 rowsWritten) {
  const Int32 written(rowsWritten.value());
  const std::string firstRow = std::to_string(layout.BaseRow.value());
  const std::string lastRow = std::to_string((layout.BaseRow + written - Int32(1)).value());
  for (const common::SumCell& sum : layout.SumCells) {
    // Rows below the base row have moved down by the rows written less the model row. The
    // header has not moved: a sum there stays where the designer put it.
    const Int32 row = sum.Row < layout.BaseRow ? sum.Row : sum.Row + written - Int32(1);
    report.Cells(row, sum.Column)
        .SetValue(Variant("=Sum(" + sum.ColumnText + firstRow + ":" + sum.ColumnText + lastRow +
                          ")"));
  }
}

}  // namespace kq::tallysheet
