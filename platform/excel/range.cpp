#include "platform/excel/range.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/basic/runtime_error.h"
#include "platform/excel/address.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/model/cell_block.h"
#include "platform/excel/model/column_width.h"
#include "platform/excel/model/formula_lexer.h"
#include "platform/excel/model/number_format.h"
#include "platform/excel/open_workbook.h"
#include "platform/excel/worksheet.h"

namespace kq::excel::automation {
namespace {

constexpr double kMaxRowHeight = 409;

const char* ErrorText(CellError e) {
  switch (e) {
    case CellError::Null: return "#NULL!";
    case CellError::Div0: return "#DIV/0!";
    case CellError::Value: return "#VALUE!";
    case CellError::Ref: return "#REF!";
    case CellError::Name: return "#NAME?";
    case CellError::Num: return "#NUM!";
    case CellError::NA: return "#N/A";
  }
  return "#N/A";
}

// A text that reads as a number as typed input does: optional blanks around, a sign,
// digits with one decimal point, an exponent.
std::optional<double> ReadNumber(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  size_t e = text.find_last_not_of(' ') + 1;
  size_t i = b;
  if (text[i] == '+' || text[i] == '-') ++i;
  size_t digits = 0;
  while (i < e && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < e && text[i] == '.') {
    ++i;
    while (i < e && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp = 0;
    while (i < e && text[i] >= '0' && text[i] <= '9') ++i, ++exp;
    if (exp == 0) return std::nullopt;
  }
  if (i != e) return std::nullopt;
  // The grammar is checked: strtod reads exactly these characters and stops at the blanks.
  double v = std::strtod(text.c_str() + b, nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// What typing a formula would refuse: text that is no tokens, unbalanced parentheses, an
// operator with nothing after it. The rest of the grammar is the file format's business.
void CheckFormula(const std::string& text) {
  std::vector<FormulaToken> tokens = TokenizeFormula(text);  // 1004 naming the formula
  int depth = 0;
  const FormulaToken* last = nullptr;
  for (const FormulaToken& t : tokens) {
    if (t.kind == FormulaTokenKind::Space) continue;
    if (t.kind == FormulaTokenKind::OpenParen) ++depth;
    if (t.kind == FormulaTokenKind::CloseParen && --depth < 0) break;
    last = &t;
  }
  bool dangling = last && last->kind == FormulaTokenKind::Operator && last->text != "%";
  if (depth != 0 || !last || dangling)
    throw RuntimeError(ErrorNumber::kApplication,
                       "Formula \"" + text + "\": " +
                           (depth != 0 ? "its parentheses do not match." : "it ends too early."));
}

Variant CachedToVariant(const decltype(Formula::cached)& cached) {
  if (const double* d = std::get_if<double>(&cached)) return Variant(*d);
  if (const std::string* s = std::get_if<std::string>(&cached)) return Variant(*s);
  if (const bool* b = std::get_if<bool>(&cached)) return Variant(*b);
  if (const CellError* e = std::get_if<CellError>(&cached)) return Variant(ErrorText(*e));
  return Variant();
}

}  // namespace

Range::Range(Ref<Application> app, std::shared_ptr<OpenWorkbook> book, excel::Worksheet* sheet,
             CellRange area)
    : app_(std::move(app)), book_(std::move(book)), sheet_(sheet), area_(area) {}

OpenWorkbook& Range::Open() const {
  if (!sheet_ || !book_) throw RuntimeError(ErrorNumber::kObjectNotSet);
  book_->CheckOpen();
  return *book_;
}

excel::Worksheet& Range::Sheet() const {
  Open();
  return *sheet_;
}

bool Range::IsEntireRows() const {
  return area_.firstColumn == 1 && area_.lastColumn == kMaxColumns;
}
bool Range::IsEntireColumns() const { return area_.firstRow == 1 && area_.lastRow == kMaxRows; }

Variant Range::Value() const {
  excel::Worksheet& sheet = Sheet();
  const StyleTable& styles = book_->model->styles;
  auto read = [&](int r, int c) -> Variant {
    std::optional<Cell> cell = sheet.CopyCell(r, c);
    if (!cell) return Variant();
    const CellValue& v = cell->value;
    if (const double* d = std::get_if<double>(&v)) {
      if (IsDateFormat(styles.Get(cell->style).numberFormat)) return Variant(Date(*d));
      return Variant(*d);
    }
    if (const std::string* s = std::get_if<std::string>(&v)) return Variant(*s);
    if (const bool* b = std::get_if<bool>(&v)) return Variant(*b);
    if (const CellError* e = std::get_if<CellError>(&v)) return Variant(ErrorText(*e));
    if (const excel::Formula* f = std::get_if<excel::Formula>(&v)) return CachedToVariant(f->cached);
    return Variant();
  };
  if (area_.rows() == 1 && area_.columns() == 1) return read(area_.firstRow, area_.firstColumn);
  // Whole rows or columns read only as far as the sheet is used, as an array.
  CellRange used = sheet.UsedRange().value_or(CellRange{area_.firstRow, area_.firstColumn,
                                                        area_.firstRow, area_.firstColumn});
  int lastRow = std::min(area_.lastRow, std::max(used.lastRow, area_.firstRow));
  int lastColumn = std::min(area_.lastColumn, std::max(used.lastColumn, area_.firstColumn));
  Variant::Array rows;
  for (int r = area_.firstRow; r <= lastRow; ++r) {
    Variant::Array row;
    for (int c = area_.firstColumn; c <= lastColumn; ++c) row.push_back(read(r, c));
    rows.push_back(Variant(std::move(row)));
  }
  return Variant(std::move(rows));
}

void Range::SetValue(const Variant& value) {
  excel::Worksheet& sheet = Sheet();
  excel::Workbook& book = *book_->model;
  if (IsEntireRows() || IsEntireColumns())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Value: write whole rows or columns cell by cell, not at once.");
  std::optional<double> dateSerial;
  CellValue cellValue;
  // A text is read per cell, since the cell's format decides what it becomes.
  const std::string* text = nullptr;
  bool formula = false;
  switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
      break;
    case VarType::Boolean:
      cellValue = value.ToBool();
      break;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
      cellValue = value.ToDouble();
      break;
    case VarType::Date:
      dateSerial = value.ToDate().serial();
      cellValue = *dateSerial;
      break;
    case VarType::String: {
      text = &std::get<std::string>(value.raw());
      if (text->empty()) {
        text = nullptr;
        break;
      }
      formula = (*text)[0] == '=' && text->size() > 1;
      if (formula) CheckFormula(*text);
      break;
    }
    default:
      throw RuntimeError(ErrorNumber::kTypeMismatch);
  }
  auto decide = [&](StyleId style) {
    if (!text && !dateSerial) return Cell{cellValue, style};  // the format changes nothing
    const CellStyle& format = book.styles.Get(style);
    CellValue v;
    if (text) {
      // A text cell keeps what is typed into it.
      const bool asText = format.numberFormat == kTextFormat;
      std::optional<double> number = asText || formula ? std::nullopt : ReadNumber(*text);
      if (number)
        v = *number;
      else if (formula && !asText)
        v = excel::Formula{*text, {}};
      else
        v = *text;
    } else {
      v = cellValue;
    }
    if (dateSerial && !IsDateFormat(format.numberFormat)) {
      CellStyle dated = format;
      double whole = std::floor(*dateSerial);
      dated.numberFormat = whole == 0 && *dateSerial != 0 ? kTimeFormat
                           : whole != *dateSerial        ? kDateTimeFormat
                                                         : kDateFormat;
      style = book.styles.Intern(dated);
    }
    return Cell{std::move(v), style};
  };
  // Holding only a reference, the function needs no memory of its own.
  const std::function<Cell(StyleId)> decideFn = [&decide](StyleId style) { return decide(style); };
  for (int r = area_.firstRow; r <= area_.lastRow; ++r)
    for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) sheet.UpdateCell(r, c, decideFn);
}

std::string Range::Formula() const {
  std::optional<Cell> cell = Sheet().CopyCell(area_.firstRow, area_.firstColumn);
  if (!cell) return "";
  if (const excel::Formula* f = std::get_if<excel::Formula>(&cell->value)) return f->text;
  Variant v = Cells(1, 1).Value();
  if (v.type() == VarType::Date) return Variant(v.ToDouble()).ToString();
  return v.ToString();
}

void Range::Copy() const {
  excel::Worksheet& sheet = Sheet();
  OpenWorkbook::LastCopy& last = book_->lastCopy;
  if (!(last.block && last.sheet == sheet_ && last.area == area_ &&
        last.revision == sheet.revision() && last.block->merged == MergedInside(sheet, area_)))
    last = {sheet_, area_, sheet.revision(), std::make_shared<CellBlock>(CopyBlock(sheet, area_))};
  auto cells = std::make_shared<Clipboard::Cells>();
  cells->block = last.block;
  cells->styles = &book_->model->styles;
  cells->owner = book_;
  Clipboard::Instance().SetCells(std::move(cells));
}

void Range::Insert(const Variant& shift) {
  excel::Worksheet& sheet = Sheet();
  excel::Workbook& book = *book_->model;
  if (!IsEntireRows())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Insert: only whole rows (Rows(...)) can be inserted here.");
  if (!shift.IsEmpty() && shift.ToInt32() != xlShiftDown)
    throw RuntimeError(ErrorNumber::kApplication, "Insert: whole rows shift down (xlShiftDown).");
  const size_t index = book_->IndexOf(sheet_);
  const int row = area_.firstRow;
  std::shared_ptr<const Clipboard::Cells> cells = Clipboard::Instance().GetCells();
  if (cells) {
    if (!cells->block->wholeRows())
      throw RuntimeError(ErrorNumber::kApplication,
                         "Insert: the clipboard holds cells, not whole rows; insert copied rows "
                         "or empty the clipboard first.");
    book.InsertRows(index, row, cells->block->rows());
    PasteBlock(*cells->block, *cells->styles, book, sheet, row, 1, true);
    return;
  }
  const int count = area_.rows();
  book.InsertRows(index, row, count);
  if (row == 1) return;
  // Blank rows take the formats of the row above, as Excel inserts them.
  std::vector<std::pair<int, StyleId>> styles;
  sheet.ForEachCellInRow(row - 1, [&](int c, const Cell& cell) {
    if (cell.style != 0) styles.emplace_back(c, cell.style);
  });
  const RowInfo* above = sheet.FindRow(row - 1);
  std::optional<RowInfo> info = above ? std::optional<RowInfo>(*above) : std::nullopt;
  for (int r = row; r < row + count; ++r) {
    for (auto [c, style] : styles) sheet.SetStyle(r, c, style);
    if (info) sheet.MutableRow(r) = *info;
  }
}

void Range::Delete(const Variant& shift) {
  Sheet();
  if (!IsEntireRows())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Delete: only whole rows (Rows(...)) can be deleted here.");
  if (!shift.IsEmpty() && shift.ToInt32() != xlShiftUp)
    throw RuntimeError(ErrorNumber::kApplication, "Delete: whole rows shift up (xlShiftUp).");
  book_->model->DeleteRows(book_->IndexOf(sheet_), area_.firstRow, area_.rows());
}

Variant Range::RowHeight() const {
  excel::Worksheet& sheet = Sheet();
  std::optional<double> height;
  for (int r = area_.firstRow; r <= area_.lastRow; ++r) {
    const RowInfo* info = sheet.FindRow(r);
    double h = (info && info->customHeight ? info->heightTwips : sheet.defaultRowHeightTwips) / 20.0;
    if (height && *height != h) return Variant::MakeNull();
    height = h;
  }
  return Variant(*height);
}

void Range::SetRowHeight(double points) {
  excel::Worksheet& sheet = Sheet();
  if (!(points >= 0 && points <= kMaxRowHeight))
    throw RuntimeError(ErrorNumber::kApplication,
                       "RowHeight: " + Variant(points).ToString() + " is not a height from 0 to " +
                           "409 points.");
  auto twips = static_cast<uint16_t>(std::lround(points * 20));
  for (int r = area_.firstRow; r <= area_.lastRow; ++r) {
    RowInfo& info = sheet.MutableRow(r);
    info.heightTwips = twips;
    info.customHeight = true;
  }
}

Variant Range::ColumnWidth() const {
  excel::Worksheet& sheet = Sheet();
  std::optional<double> width;
  for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) {
    const ColumnInfo* info = sheet.FindColumn(c);
    double w = info ? ColumnWidthFromFile(info->width256)
                    : DefaultColumnWidthCharacters(sheet.defaultColumnWidth);
    if (width && *width != w) return Variant::MakeNull();
    width = w;
  }
  return Variant(*width);
}

void Range::SetColumnWidth(double characters) {
  excel::Worksheet& sheet = Sheet();
  if (!(characters >= 0 && characters <= kMaxColumnWidth))
    throw RuntimeError(ErrorNumber::kApplication,
                       "ColumnWidth: " + Variant(characters).ToString() +
                           " is not a width from 0 to 255 characters.");
  for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) {
    ColumnInfo& info = sheet.MutableColumn(c);
    info.width256 = ColumnWidthToFile(characters);
    info.customWidth = true;
  }
}

void Range::Merge(bool across) {
  excel::Worksheet& sheet = Sheet();
  auto mergeOne = [&](CellRange m) {
    if (m.rows() == 1 && m.columns() == 1) return;
    std::erase_if(sheet.mergedAreas, [&](const CellRange& o) {
      return o.firstRow <= m.lastRow && m.firstRow <= o.lastRow &&
             o.firstColumn <= m.lastColumn && m.firstColumn <= o.lastColumn;
    });
    // Only the top-left value stays, as Excel keeps it.
    for (int r = m.firstRow; r <= m.lastRow; ++r)
      for (int c = m.firstColumn; c <= m.lastColumn; ++c)
        if ((r != m.firstRow || c != m.firstColumn) && sheet.CopyCell(r, c))
          sheet.SetValue(r, c, CellValue{});
    sheet.mergedAreas.push_back(m);
  };
  if (across) {
    for (int r = area_.firstRow; r <= area_.lastRow; ++r)
      mergeOne({r, area_.firstColumn, r, area_.lastColumn});
  } else {
    mergeOne(area_);
  }
}

void Range::UnMerge() {
  excel::Worksheet& sheet = Sheet();
  std::erase_if(sheet.mergedAreas, [&](const CellRange& o) {
    return o.firstRow <= area_.lastRow && area_.firstRow <= o.lastRow &&
           o.firstColumn <= area_.lastColumn && area_.firstColumn <= o.lastColumn;
  });
}

bool Range::MergeCells() const {
  for (const CellRange& m : Sheet().mergedAreas)
    if (m.Contains(area_.firstRow, area_.firstColumn) && m.Contains(area_.lastRow, area_.lastColumn))
      return true;
  return false;
}

std::string Range::Address() const { return FormatAddress(area_); }

Range Range::Cells(int row, int column) const {
  int r = area_.firstRow + row - 1, c = area_.firstColumn + column - 1;
  CheckCell(r, c);
  Open();
  return Range(app_, book_, sheet_, {r, c, r, c});
}

Range Range::EntireRow() const {
  Open();
  return Range(app_, book_, sheet_, {area_.firstRow, 1, area_.lastRow, kMaxColumns});
}

Range Range::EntireColumn() const {
  Open();
  return Range(app_, book_, sheet_, {1, area_.firstColumn, kMaxRows, area_.lastColumn});
}

automation::Worksheet Range::Worksheet() const {
  Open();
  return automation::Worksheet(app_, book_, sheet_);
}

void Range::Select() const {
  OpenWorkbook& book = Open();
  automation::Worksheet(app_, book_, sheet_).Activate();
  book.selection[sheet_] = area_;
}

}  // namespace kq::excel::automation
