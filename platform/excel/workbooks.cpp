/*
 * Opens, creates, finds and closes workbooks in the list that the application keeps, which is read
 * directly here. Open and Add build a complete model first and then hand it to Adopt. The handles
 * returned share the application's own book objects.
 */
#include "platform/excel/workbooks.h"

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/open_workbook.h"
#include "platform/workbook/reference_edit.h"
#include "platform/excel/workbook_file.h"

namespace kq::excel {
namespace {

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Workbooks::Workbooks(Ref<Application> app) : app_(std::move(app)) {}

Workbook Workbooks::Open(const std::string& filename) {
  app_->CheckRunning();
  std::string name = FileName(filename);
  for (const auto& book : app_->books_) {
    // Both checks run before the file is read. With "/a/r.xls" open, the same path returns the
    // open book with its unsaved changes, while "/b/R.xls" raises 1004. Paths are compared
    // exactly, names without regard to ASCII case.
    if (book->path == filename) {
      app_->Activate(book);
      return Workbook(app_, book);
    }
    if (EqualsIgnoringAsciiCase(book->name, name))
      throw RuntimeError(ErrorNumber::kApplication,
                         "A workbook named \"" + name + "\" is already open (" + book->path +
                             "); two workbooks of the same name cannot be open at once.");
  }
  FileFormat format = FileFormat::Xls;
  std::unique_ptr<workbook::Workbook> model = LoadWorkbookFile(filename, &format);
  // Refused before Adopt, so an empty workbook never joins the list.
  if (model->SheetCount() == 0)
    throw RuntimeError(ErrorNumber::kApplication, "\"" + filename + "\" holds no sheet.");
  auto book = app_->Adopt(std::move(model), filename, name);
  book->format = format;
  return Workbook(app_, book);
}

Workbook Workbooks::Add() {
  app_->CheckRunning();
  auto model = std::make_unique<workbook::Workbook>();
  for (const char* sheet : {"Sheet1", "Sheet2", "Sheet3"}) model->AddSheet(sheet);
  model->Sheet(0).window.selected = true;
  // The number comes from a running counter, not from Count().
  std::string name = "Book" + std::to_string(++app_->untitled_);
  return Workbook(app_, app_->Adopt(std::move(model), "", name));
}

void Workbooks::Close() {
  app_->CheckRunning();
  while (!app_->books_.empty()) app_->Close(app_->books_.back());
}

int Workbooks::Count() const { return static_cast<int>(app_->books_.size()); }

Workbook Workbooks::Item(const Variant& index) const {
  app_->CheckRunning();
  // A string is always a name: "1" does not mean the first workbook.
  if (index.type() == VarType::String) {
    for (const auto& book : app_->books_)
      if (EqualsIgnoringAsciiCase(book->name, index.ToString())) return Workbook(app_, book);
    throw RuntimeError(ErrorNumber::kSubscript);
  }
  int i = index.ToInt32();
  if (i < 1 || i > Count()) throw RuntimeError(ErrorNumber::kSubscript);
  // Positions count from 1, the vector from 0.
  return Workbook(app_, app_->books_[i - 1]);
}

}  // namespace kq::excel
