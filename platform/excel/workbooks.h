#pragma once
#include <string>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"
#include "platform/excel/workbook.h"

namespace kq::excel {

class Application;

// The application's open workbooks.
class KQ_API Workbooks {
 public:
  explicit Workbooks(Ref<Application> app);

  // Opens the .xls file at `filename` and makes it the active workbook. Raises 53 when
  // there is no such file and 1004 naming the file when it is not a workbook we can read.
  // A workbook of the same file name that is already open raises 1004 as in Excel.
  Workbook Open(const std::string& filename);
  // A new workbook with the sheets Sheet1 to Sheet3, not yet saved anywhere.
  Workbook Add();
  // Closes every workbook; unsaved changes are discarded.
  void Close();
  int Count() const;
  // By position from 1 or by file name (letter case ignored); raises 9 when there is none.
  Workbook Item(const Variant& index) const;

 private:
  Ref<Application> app_;
};

}  // namespace kq::excel
