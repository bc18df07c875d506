#pragma once
// Internal to the spreadsheet application: how a handle reaches its sheet.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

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
//
// Copies share one anchor that holds the application and the workbook, so that the
// handles a report makes for every cell (Cells(r, c)) count one plain number instead of
// two atomic ones. Like the application's objects (apartment-threaded servers), a handle
// and its copies stay on the thread that made them.
class KQ_API SheetRef {
 public:
  SheetRef() = default;
  SheetRef(const SheetRef& o) noexcept : anchor_(o.anchor_) {
    if (anchor_) ++anchor_->handles;
  }
  SheetRef(SheetRef&& o) noexcept : anchor_(std::exchange(o.anchor_, nullptr)) {}
  SheetRef& operator=(SheetRef o) noexcept {
    std::swap(anchor_, o.anchor_);
    return *this;
  }
  ~SheetRef() {
    if (anchor_ && --anchor_->handles == 0) Free(anchor_);
  }
  explicit operator bool() const { return anchor_ != nullptr; }

  void Check() const { Index(); }
  OpenWorkbook& Book() const {
    Index();
    return *anchor_->book;
  }
  workbook::Worksheet& Sheet() const {
    Index();
    return *anchor_->sheet;
  }
  // Position from 0 in the workbook. Asked twice for every cell a report writes, so the
  // place found last stands while the book's sheet list is as it was then.
  size_t Index() const {
    if (anchor_ && anchor_->seen == *anchor_->sheetList) return anchor_->index;
    return Find();
  }

  // Unchecked, for handing on to another handle or comparing after a check.
  const Ref<Application>& app() const;
  const std::shared_ptr<OpenWorkbook>& book() const;
  workbook::Worksheet* sheet() const { return anchor_ ? anchor_->sheet : nullptr; }

  bool operator==(const SheetRef& o) const;

 private:
  friend class Sheets;
  friend class Workbook;
  SheetRef(Ref<Application> app, std::shared_ptr<OpenWorkbook> book, workbook::Worksheet* sheet);

  struct Anchor {
    Ref<Application> app;
    std::shared_ptr<OpenWorkbook> book;
    workbook::Worksheet* sheet;  // owned by the workbook; compared, never read, unchecked
    uint64_t sheetId;            // tells the sheet from a later one at its address
    // The revision of the book's sheet list, in the model `book` keeps; renewed when the
    // book is closed.
    const uint64_t* sheetList;
    uint64_t seen = 0;  // the revision at which the sheet was last found at `index`
    size_t index = 0;
    uint32_t handles = 1;
  };
  static void Free(Anchor* anchor);
  // Index() when the sheet list changed since the last look: 91, 1004 or the new place.
  size_t Find() const;

  Anchor* anchor_ = nullptr;
};

}  // namespace kq::excel
