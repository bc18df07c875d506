#pragma once
#include <memory>
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"
#include "platform/excel/worksheet.h"

namespace kq::workbook {
class Workbook;
}

namespace kq::excel {

class Application;
struct OpenWorkbook;

// A workbook's sheets in tab order.
class KQ_API Sheets {
 public:
  Sheets(Ref<Application> app, std::shared_ptr<OpenWorkbook> book);
  // Out of line, where Application is complete, so that this header stands alone.
  ~Sheets();
  Sheets(const Sheets&);
  Sheets& operator=(const Sheets&);
  int Count() const;
  // By position from 1 or by name (letter case ignored); raises 9 when there is none.
  Worksheet Item(const Variant& index) const;

 private:
  Ref<Application> app_;
  std::shared_ptr<OpenWorkbook> book_;
};

// An open workbook. An empty handle (no workbook) raises 91 when used; a handle whose
// workbook was closed raises 1004.
class KQ_API Workbook {
 public:
  Workbook() = default;
  Workbook(Ref<Application> app, std::shared_ptr<OpenWorkbook> book);
  explicit operator bool() const { return book_ != nullptr; }

  std::string Name() const;      // the file name, e.g. "report.xls"
  std::string FullName() const;  // the path it was opened from or saved to
  excel::Sheets Worksheets() const;
  excel::Sheets Sheets() const;
  Worksheet Worksheets(const Variant& index) const;
  Worksheet Sheets(const Variant& index) const;
  Worksheet ActiveSheet() const;
  // Writes the workbook to the file it came from, in the format it was read in (.xls or
  // .xlsx); a new workbook without a file raises 1004.
  void Save();
  // Writes an .xlsx package when `filename` ends ".xlsx", an .xls file otherwise, and the
  // workbook is then that file. When FileIsCurrent and the format is that file's, its bytes
  // are copied instead of saved again.
  void SaveAs(const std::string& filename);
  // Writes `filename` as SaveAs does, but the workbook stays the file it was.
  void SaveCopyAs(const std::string& filename) const;
  // Excel's Saved: true from opening, from Workbooks.Add and from each Save or SaveAs until
  // anything a save writes changes (cells, formats, rows and columns, sheets, names, page
  // setup, pictures, comments, ...). Setting it true takes the workbook as it is for saved,
  // false keeps it unsaved until the next save.
  bool Saved() const;
  void SetSaved(bool saved);
  // Whether a save would write again what is already there: Saved, and the file at FullName
  // is the one the last Save or SaveAs wrote from the workbook as it is, unchanged since
  // (fs::FileIdentity). A file deleted or replaced since is not, nor one whose workbook's
  // Saved was set by hand after.
  bool FileIsCurrent() const;
  // Closes the workbook, saving it first when `saveChanges` is true.
  void Close(const Variant& saveChanges = Variant());
  void Activate();

  // The model behind the workbook, for the desktop and for tests.
  workbook::Workbook& Model() const;
  bool IsClosed() const;
  bool operator==(const Workbook& o) const { return book_ == o.book_; }

 private:
  OpenWorkbook& Open() const;
  Ref<Application> app_;
  std::shared_ptr<OpenWorkbook> book_;
};

}  // namespace kq::excel
