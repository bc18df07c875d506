#include "platform/excel/sheet_ref.h"

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/open_workbook.h"
#include "platform/workbook/worksheet.h"

namespace kq::excel {

SheetRef::SheetRef(Ref<Application> app, std::shared_ptr<OpenWorkbook> book,
                   workbook::Worksheet* sheet)
    : app_(std::move(app)), book_(std::move(book)), sheet_(sheet), sheetId_(sheet ? sheet->id() : 0) {}

size_t SheetRef::Index() const {
  if (!*this) throw RuntimeError(ErrorNumber::kObjectNotSet);
  return book_->IndexOf(sheet_, sheetId_, index_);
}

OpenWorkbook& SheetRef::Book() const {
  Index();
  return *book_;
}

workbook::Worksheet& SheetRef::Sheet() const {
  Index();
  return *sheet_;
}

}  // namespace kq::excel
