/*
 * Opens, saves and closes workbooks through handles that share one OpenWorkbook, so a change made
 * through one handle shows in the others. The Workbook methods that work on the book first go
 * through Open(), which raises 91 for an empty handle and has the book checked for being closed.
 * Saving writes the file first and then calls NoteWritten, which records a stamp of the model and
 * the identity of the file. Saved compares the stamp alone, while FileIsCurrent also needs the
 * file to be the one recorded.
 */
#include "platform/excel/workbook.h"

#include "platform/basic/runtime_error.h"
#include "platform/excel/application.h"
#include "platform/excel/open_workbook.h"
#include "platform/excel/workbook_file.h"

namespace kq::excel {

void OpenWorkbook::ThrowClosed() const {
  throw RuntimeError(ErrorNumber::kApplication, "The workbook \"" + name + "\" has been closed.");
}

// Drops the earlier file record before asking for the new identity. When none can be had,
// `written` stays empty: Saved still holds, but FileIsCurrent is false and the next copy is saved
// in full.
void OpenWorkbook::NoteWritten() {
  savedAs = workbook::WorkbookStamp::Of(*model);
  written.reset();
  if (std::optional<fs::FileIdentity> identity = fs::IdentityOf(path))
    written = WrittenFile{path, format, *identity};
}

// The address is compared first and the id is read from the model's own sheet, so a stale `sheet`
// pointer is never dereferenced. The id rules out a later sheet at the same address.
size_t OpenWorkbook::Search(const workbook::Worksheet* sheet, uint64_t id) const {
  for (size_t i = 0; i < model->SheetCount(); ++i)
    if (&model->Sheet(i) == sheet && model->Sheet(i).id() == id) return i;
  throw RuntimeError(ErrorNumber::kApplication, "The sheet is no longer in \"" + name + "\".");
}

Sheets::Sheets(Ref<Application> app, std::shared_ptr<OpenWorkbook> book)
    : app_(std::move(app)), book_(std::move(book)) {}
Sheets::~Sheets() = default;
Sheets::Sheets(const Sheets&) = default;
Sheets& Sheets::operator=(const Sheets&) = default;

int Sheets::Count() const {
  book_->CheckOpen();
  return static_cast<int>(book_->model->SheetCount());
}

Worksheet Sheets::Item(const Variant& index) const {
  book_->CheckOpen();
  workbook::Workbook& model = *book_->model;
  // A string is taken as a name even when it holds digits: "2" looks for a sheet named 2, while
  // the number 2 gives the sheet at position 1 of the model.
  if (index.type() == VarType::String) {
    int i = model.FindSheet(index.ToString());
    if (i < 0) throw RuntimeError(ErrorNumber::kSubscript);
    return Worksheet(SheetRef(app_, book_, &model.Sheet(i)));
  }
  int i = index.ToInt32();
  if (i < 1 || i > static_cast<int>(model.SheetCount())) throw RuntimeError(ErrorNumber::kSubscript);
  return Worksheet(SheetRef(app_, book_, &model.Sheet(i - 1)));
}

Workbook::Workbook(Ref<Application> app, std::shared_ptr<OpenWorkbook> book)
    : app_(std::move(app)), book_(std::move(book)) {}

OpenWorkbook& Workbook::Open() const {
  if (!book_) throw RuntimeError(ErrorNumber::kObjectNotSet);
  book_->CheckOpen();
  return *book_;
}

std::string Workbook::Name() const { return Open().name; }
std::string Workbook::FullName() const { return Open().path.empty() ? Open().name : Open().path; }

excel::Sheets Workbook::Worksheets() const {
  Open();
  return excel::Sheets(app_, book_);
}
excel::Sheets Workbook::Sheets() const { return Worksheets(); }
Worksheet Workbook::Worksheets(const Variant& index) const { return Worksheets().Item(index); }
Worksheet Workbook::Sheets(const Variant& index) const { return Worksheets().Item(index); }

Worksheet Workbook::ActiveSheet() const {
  workbook::Workbook& model = *Open().model;
  // A stored index that is negative or past the last sheet falls back to the first sheet.
  size_t i = static_cast<size_t>(std::max(0, model.activeSheet));
  if (i >= model.SheetCount()) i = 0;
  return Worksheet(SheetRef(app_, book_, &model.Sheet(i)));
}

void Workbook::Save() {
  OpenWorkbook& book = Open();
  if (book.path.empty())
    throw RuntimeError(ErrorNumber::kApplication,
                       "\"" + book.name + "\" has never been saved: use SaveAs with a file name.");
  SaveWorkbookFile(*book.model, book.path, book.format);
  book.NoteWritten();
}

void Workbook::SaveCopyAs(const std::string& filename) const {
  const OpenWorkbook& book = Open();
  const FileFormat format = FormatOfName(filename);
  // The file a save wrote and that still holds the workbook is copied: the same bytes.
  std::optional<std::string> saved;
  // The identity is handed on so that a file changed between FileIsCurrent and the read is not
  // copied; with nothing read, the workbook is saved in full below.
  if (format == book.format && FileIsCurrent())
    saved = fs::ReadFileIfUnchanged(book.written->path, book.written->identity);
  if (saved) SaveWorkbookBytes(*saved, filename);
  else SaveWorkbookFile(*book.model, filename, format);
}

void Workbook::SaveAs(const std::string& filename) {
  OpenWorkbook& book = Open();
  // Comes before any change to the book: if writing throws, the format, path, name and limits stay
  // as they were.
  SaveCopyAs(filename);
  const FileFormat format = FormatOfName(filename);
  // The workbook now has its new format's grid; what it holds fits, since the file took it.
  book.model->SetLimits(LimitsOf(format));
  book.format = format;
  book.path = filename;
  // "/out/report.xls" gives "report.xls"; a name without a slash is taken whole.
  size_t slash = filename.find_last_of('/');
  book.name = slash == std::string::npos ? filename : filename.substr(slash + 1);
  // Must follow the new path, format and limits, since it records the first two and stamps the
  // model as it now stands.
  book.NoteWritten();
}

bool Workbook::Saved() const {
  const OpenWorkbook& book = Open();
  return book.savedAs && *book.savedAs == workbook::WorkbookStamp::Of(*book.model);
}

void Workbook::SetSaved(bool saved) {
  OpenWorkbook& book = Open();
  if (saved) book.savedAs = workbook::WorkbookStamp::Of(*book.model);
  else book.savedAs.reset();
  // Cleared in both cases, as a state set by hand says nothing about what the file holds.
  book.written.reset();
}

bool Workbook::FileIsCurrent() const {
  const OpenWorkbook& book = Open();
  if (!book.savedAs || !book.written) return false;
  const OpenWorkbook::WrittenFile& file = *book.written;
  return file.path == book.path && file.format == book.format &&
         fs::IdentityOf(file.path) == file.identity &&
         *book.savedAs == workbook::WorkbookStamp::Of(*book.model);
}

void Workbook::Close(const Variant& saveChanges) {
  OpenWorkbook& book = Open();
  // If Save throws, for instance for a workbook without a path, the workbook stays open.
  if (!saveChanges.IsEmpty() && saveChanges.ToBool()) Save();
  if (book.application) book.application->Close(book_);
}

void Workbook::Activate() {
  OpenWorkbook& book = Open();
  if (book.application) book.application->Activate(book_);
}

workbook::Workbook& Workbook::Model() const { return *Open().model; }

bool Workbook::IsClosed() const { return !book_ || book_->closed; }

}  // namespace kq::excel
