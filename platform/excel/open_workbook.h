#pragma once
// Internal to the spreadsheet application: what the automation handles share.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/excel/clipboard.h"
#include "platform/excel/workbook_file.h"
#include "platform/fs/file_identity.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbook_stamp.h"
#include "platform/workbook/worksheet.h"

namespace kq::excel {

class Application;

// A workbook open in an application. Handles keep it alive, so that a handle outliving
// its workbook's Close reports the closing instead of reaching freed memory.
struct OpenWorkbook {
  std::unique_ptr<workbook::Workbook> model;  // never replaced: handles point into it
  std::string path;  // where it was opened from or last saved to; empty for a new book
  std::string name;  // the file name, or "Book1" for a new book
  FileFormat format = FileFormat::Xls;  // what Save writes: the format it was opened in or saved as
  bool closed = false;
  Application* application = nullptr;  // cleared when closed
  std::map<const workbook::Worksheet*, workbook::CellRange> selection;  // per sheet; A1 when absent
  // The last copy taken from this workbook: a report copies one template block again and
  // again, and an unchanged area need not be lifted out again.
  struct LastCopy {
    const workbook::Worksheet* sheet = nullptr;
    workbook::CellRange area;
    uint64_t revision = 0;
    std::shared_ptr<workbook::CellBlock> block;  // without an owner: the workbook owns this
  } lastCopy;
  // What Saved compares with: the workbook as it was when opened, last saved or declared
  // saved; none while declared unsaved.
  std::optional<workbook::WorkbookStamp> savedAs;
  // The file the last Save or SaveAs wrote, as it was then; it holds `savedAs`. Dropped when
  // Saved is set by hand.
  struct WrittenFile {
    std::string path;
    FileFormat format = FileFormat::Xls;
    fs::FileIdentity identity;
  };
  std::optional<WrittenFile> written;

  // After the workbook was written to `path` in `format`.
  void NoteWritten();
  // Its application let it go: every handle's next use raises 1004.
  void MarkClosed() {
    closed = true;
    application = nullptr;
    model->RenewSheetListRevision();
  }

  // Raises 1004 naming the workbook when it has been closed.
  void CheckOpen() const {
    if (closed) ThrowClosed();
  }
  // Position of the sheet at `sheet` whose id is `id`; 1004 when it is no longer in the book.
  // `hint`, where the caller last found it, is looked at first and then updated: a handle
  // asks for its sheet at every call.
  size_t IndexOf(const workbook::Worksheet* sheet, uint64_t id, size_t& hint) const {
    CheckOpen();
    if (hint < model->SheetCount() && &model->Sheet(hint) == sheet && sheet->id() == id)
      return hint;
    return hint = Search(sheet, id);
  }

 private:
  [[noreturn]] void ThrowClosed() const;
  size_t Search(const workbook::Worksheet* sheet, uint64_t id) const;
};

}  // namespace kq::excel
