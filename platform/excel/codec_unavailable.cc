// Built only while the tree has no .xls codec library.
#include "platform/basic/runtime_error.h"
#include "platform/excel/model/codec.h"

namespace kq::excel {

std::unique_ptr<Workbook> LoadWorkbook(const std::string& path) {
  throw RuntimeError(ErrorNumber::kApplication,
                     "Cannot open \"" + path + "\": this build has no .xls file format.");
}

void SaveWorkbook(const Workbook&, const std::string& path) {
  throw RuntimeError(ErrorNumber::kApplication,
                     "Cannot save \"" + path + "\": this build has no .xls file format.");
}

}  // namespace kq::excel
