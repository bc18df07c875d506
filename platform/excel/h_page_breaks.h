#pragma once
#include <memory>

#include "platform/basic/api.h"
#include "platform/excel/sheet_ref.h"

namespace kq::excel {

class Range;

// A sheet's manual horizontal page breaks.
inline constexpr int kMaxPageBreaks = 1026;  // what a .xls sheet can hold

class KQ_API HPageBreaks {
 public:
  HPageBreaks() = default;
  explicit HPageBreaks(SheetRef sheet);
  // A break above `before`'s first row; `before` must be of this sheet (1004 otherwise).
  // A break above row 1 or one already there adds nothing; more than kMaxPageBreaks
  // raise 1004.
  void Add(const Range& before);
  int Count() const;

 private:
  SheetRef sheet_;
};

}  // namespace kq::excel
