/*
 * Converts between reference text such as "B7" or "A3:C4" and row and column numbers counted from
 * 1. Range parsing and range writing both rest on the single-cell functions, so limits and
 * spelling are settled there.
 */
#include "platform/xlsx/cell_reference.h"

#include <charconv>

namespace kq::xlsx {

std::optional<CellPosition> ParseCellPosition(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  int column = 0;
  size_t letters = 0;
  // Letters are digits 1 to 26 in base 26, without a zero. XFD gives 24, then 24 * 26 + 6 = 630,
  // then 630 * 26 + 4 = 16384. Stopping at a fourth letter also keeps long input from overflowing.
  while (i < text.size()) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + (c - 'A' + 1);
    if (++letters > 3 || column > kFileMaxColumns) return std::nullopt;
    ++i;
  }
  if (letters == 0) return std::nullopt;
  if (i < text.size() && text[i] == '$') ++i;
  int row = 0;
  auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), row);
  // The digits must reach the end of the text. Missing digits and overflow show up in ec, and a
  // minus sign is caught by the lower bound.
  if (ec != std::errc() || end != text.data() + text.size() || row < 1 || row > kFileMaxRows) return std::nullopt;
  return CellPosition{row, column};
}

std::optional<workbook::CellRange> ParseCellRange(std::string_view text) {
  const size_t colon = text.find(':');
  auto first = ParseCellPosition(text.substr(0, colon));
  if (!first) return std::nullopt;
  auto last = colon == std::string_view::npos ? first : ParseCellPosition(text.substr(colon + 1));
  if (!last) return std::nullopt;
  // Corners may come in any order: "C4:A3" gives the same range as "A3:C4".
  workbook::CellRange r{std::min(first->row, last->row), std::min(first->column, last->column),
                        std::max(first->row, last->row), std::max(first->column, last->column)};
  return r;
}

// Produces the letters last first, then appends them reversed. Column 28 gives B, then A, and so
// "AB". A column of zero or less appends nothing.
void AppendColumnLetters(std::string& out, int column) {
  char buf[4];
  int n = 0;
  while (column > 0 && n < 4) {
    const int d = (column - 1) % 26;
    buf[n++] = char('A' + d);
    column = (column - 1) / 26;
  }
  while (n > 0) out.push_back(buf[--n]);
}

void AppendCellPosition(std::string& out, int row, int column) {
  AppendColumnLetters(out, column);
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, row);
  out.append(buf, end);
}

std::string CellRangeText(const workbook::CellRange& range) {
  std::string s;
  AppendCellPosition(s, range.firstRow, range.firstColumn);
  if (range.lastRow != range.firstRow || range.lastColumn != range.firstColumn) {
    s.push_back(':');
    AppendCellPosition(s, range.lastRow, range.lastColumn);
  }
  return s;
}

}  // namespace kq::xlsx
