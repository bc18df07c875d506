#pragma once
// Internal to the spreadsheet application: how a handle reaches its sheet.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"

namespace kq::workbook {
class Worksheet;
}

namespace kq::excel {

class Application;
struct OpenWorkbook;

// A sheet of an open workbook, as every sheet handle holds it. Only the workbook makes
// one; the checked accessors raise 91 for an empty handle and 1004 when the workbook was
// closed or the sheet is no longer in it.
class KQ_API SheetRef {
 public:
  SheetRef() = default;
  explicit operator bool() const { return sheet_ != nullptr && book_ != nullptr; }

  void Check() const { Index(); }
  OpenWorkbook& Book() const;
  workbook::Worksheet& Sheet() const;
  // Position from 0 in the workbook.
  size_t Index() const;

  // Unchecked, for handing on to another handle or comparing after a check.
  const Ref<Application>& app() const { return app_; }
  const std::shared_ptr<OpenWorkbook>& book() const { return book_; }
  workbook::Worksheet* sheet() const { return sheet_; }

  bool operator==(const SheetRef& o) const {
    return sheet_ == o.sheet_ && sheetId_ == o.sheetId_ && book_ == o.book_;
  }

 private:
  friend class Sheets;
  friend class Workbook;
  SheetRef(Ref<Application> app, std::shared_ptr<OpenWorkbook> book, workbook::Worksheet* sheet);

  Ref<Application> app_;
  std::shared_ptr<OpenWorkbook> book_;
  workbook::Worksheet* sheet_ = nullptr;  // owned by the workbook; compared, never read, unchecked
  uint64_t sheetId_ = 0;                   // tells the sheet from a later one at its address
  mutable size_t index_ = 0;               // where the sheet was last found in its book
};

}  // namespace kq::excel
