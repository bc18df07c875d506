/*
 * Backs the inline fast path of the sheet handle: Index() comes here only when the book's sheet
 * list has a different revision from the one last seen. The place found then is kept in the
 * anchor, so one search serves every copy of the handle.
 */
#include "platform/excel/sheet_ref.h"

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/open_workbook.h"
#include "platform/workbook/worksheet.h"

namespace kq::excel {

SheetRef::SheetRef(Ref<Application> app, std::shared_ptr<OpenWorkbook> book,
                   workbook::Worksheet* sheet) {
  if (!sheet || !book) return;
  // Keeps the counter's address rather than its value, so that later changes to the sheet list
  // show through it.
  const uint64_t* sheetList = &book->model->sheetListRevision();
  anchor_ = new Anchor{std::move(app), std::move(book), sheet, sheet->id(), sheetList};
}

void SheetRef::Free(Anchor* anchor) { delete anchor; }

const Ref<Application>& SheetRef::app() const {
  static const Ref<Application> none;
  return anchor_ ? anchor_->app : none;
}

const std::shared_ptr<OpenWorkbook>& SheetRef::book() const {
  static const std::shared_ptr<OpenWorkbook> none;
  return anchor_ ? anchor_->book : none;
}

bool SheetRef::operator==(const SheetRef& o) const {
  // An empty handle equals only another empty one.
  if (!anchor_ || !o.anchor_) return anchor_ == o.anchor_;
  return anchor_->sheet == o.anchor_->sheet && anchor_->sheetId == o.anchor_->sheetId &&
         anchor_->book == o.anchor_->book;
}

size_t SheetRef::Find() const {
  if (!anchor_) throw RuntimeError(ErrorNumber::kObjectNotSet);
  const uint64_t now = *anchor_->sheetList;
  const size_t index = anchor_->book->IndexOf(anchor_->sheet, anchor_->sheetId, anchor_->index);
  // Set only after IndexOf returned: if it throws, the old revision stays and the next access
  // searches again.
  anchor_->seen = now;
  return index;
}

}  // namespace kq::excel
