/*
 * Holds a share in an open workbook and closes it through a temporary Workbook handle, so the
 * rules for saving and closing stay in Workbook::Close.
 */
#include "platform/excel/window.h"

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/open_workbook.h"
#include "platform/excel/workbook.h"

namespace kq::excel {

Window::Window(Ref<Application> app, std::shared_ptr<OpenWorkbook> book)
    : app_(std::move(app)), book_(std::move(book)) {}

void Window::Close(const Variant& saveChanges) {
  if (!book_) throw RuntimeError(ErrorNumber::kObjectNotSet);
  Workbook(app_, book_).Close(saveChanges);
}

}  // namespace kq::excel
