#pragma once
#include "platform/basic/api.h"
#include "platform/basic/unknown.h"
#include "platform/basic/variant.h"

namespace kq::excel {

class Application;
struct OpenWorkbook;

// A workbook's window. Closing the last (only) window of a workbook closes the workbook;
// unsaved changes are discarded unless `saveChanges` is true.
class KQ_API Window {
 public:
  Window() = default;
  Window(Ref<Application> app, std::shared_ptr<OpenWorkbook> book);
  void Close(const Variant& saveChanges = Variant());
  explicit operator bool() const { return book_ != nullptr; }

 private:
  Ref<Application> app_;
  std::shared_ptr<OpenWorkbook> book_;
};

}  // namespace kq::excel
