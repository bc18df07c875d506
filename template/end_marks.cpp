/*
 * Finds where a template's layout ends by walking row 1 or column 1 up to the mark, with one loop
 * that differs only in the cell reader it is given.
 */
#include "template/end_marks.h"

#include "platform/excel/application.h"
#include "platform/excel/worksheet.h"
#include "template/cell_text.h"

namespace kq::common {
namespace {

template <class ReadAt>
Int16 FindEndMark(const std::string& mark, const EndMarkVisitor& beforeMark, ReadAt readAt) {
  for (int position = 1; position <= kEndMarkSearchLimit; ++position) {
    const std::string text = readAt(position);
    // The mark lies outside the layout and is not shown to the visitor: a mark at position 6 gives
    // 5, and one at position 1 gives 0, which is distinct from the -1 of a missing mark.
    if (text == mark) return Int16(position - 1);
    if (beforeMark) beforeMark(position, text);
  }
  return Int16(-1);
}

}  // namespace

Int16 FindColumnEndMark(const excel::Worksheet& sheet, const std::string& mark,
                        const EndMarkVisitor& beforeMark) {
  return FindEndMark(mark, beforeMark,
                     [&sheet](int column) { return ReadCellText(sheet, 1, column); });
}

Int16 FindRowEndMark(const excel::Worksheet& sheet, const std::string& mark,
                     const EndMarkVisitor& beforeMark) {
  return FindEndMark(mark, beforeMark, [&sheet](int row) { return ReadCellText(sheet, row, 1); });
}

}  // namespace kq::common
