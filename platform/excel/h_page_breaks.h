#pragma once
#include <memory>

#include "platform/basic/api.h"
#include "platform/basic/unknown.h"

namespace kq::workbook {
class Worksheet;
}

namespace kq::excel {

class Application;
class Range;
struct OpenWorkbook;

// A sheet's manual horizontal page breaks.
inline constexpr int kMaxPageBreaks = 1026;  // what a .xls sheet can hold

class KQ_API HPageBreaks {
 public:
  HPageBreaks(Ref<Application> app, std::shared_ptr<OpenWorkbook> book, workbook::Worksheet* sheet);
  // A break above `before`'s first row. A break above row 1 or one already there adds
  // nothing; more than kMaxPageBreaks raise 1004.
  void Add(const Range& before);
  int Count() const;

 private:
  Ref<Application> app_;
  std::shared_ptr<OpenWorkbook> book_;
  workbook::Worksheet* sheet_;
};

}  // namespace kq::excel
