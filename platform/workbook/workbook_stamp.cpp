/*
 * Builds a workbook's stamp from copied properties and revision numbers, without reading cells.
 */
#include "platform/workbook/workbook_stamp.h"

#include "platform/workbook/workbook.h"

namespace kq::workbook {

WorkbookStamp WorkbookStamp::Of(const Workbook& book) {
  WorkbookStamp stamp;
  // Copies only the WorkbookProperties base of the book.
  stamp.properties_ = book;
  stamp.limits_ = book.limits();
  stamp.styles_ = book.styles.revision();
  stamp.sheets_.reserve(book.SheetCount());
  for (size_t i = 0; i < book.SheetCount(); ++i) {
    const Worksheet& sheet = book.Sheet(i);
    // The last item likewise keeps just the sheet's SheetProperties.
    stamp.sheets_.push_back({sheet.id(), sheet.revision(), sheet.name(), sheet});
  }
  return stamp;
}

}  // namespace kq::workbook
