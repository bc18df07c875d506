/*
 * Gives the end-mark search one shared reading of a cell: its value as text, trimmed.
 */
#include "template/cell_text.h"

#include "platform/basic/text.h"
#include "platform/excel/application.h"
#include "platform/excel/worksheet.h"

namespace kq::common {

std::string ReadCellText(const excel::Worksheet& sheet, int row, int column) {
  return Trim(sheet.Cells(row, column).Value().ToString());
}

}  // namespace kq::common
