/*
 * Keeps one preview handler for the whole process and hands it the worksheet once the sheet
 * reference has passed its check.
 */
#include "platform/excel/print_preview.h"

#include "platform/excel/worksheet.h"

namespace kq::excel {
namespace {
PrintPreviewHandler& Handler() {
  static PrintPreviewHandler handler;
  return handler;
}
}  // namespace

void SetPrintPreviewHandler(PrintPreviewHandler handler) { Handler() = std::move(handler); }

void Worksheet::PrintPreview() const {
  sheet_.Check();
  if (Handler()) Handler()(*this);
}

}  // namespace kq::excel
