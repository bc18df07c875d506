/*
 * Reads and edits a rectangle of cells through a sheet reference; the range holds no cell data of
 * its own. The edits check their arguments and the sheet's protection before the first change to
 * the model. A text written to cells is first tried as a formula or a number, and each cell's
 * format then decides what is stored. Copy puts a snapshot on the shared clipboard and caches it
 * in the open workbook, and Insert places that snapshot when it holds whole rows. Sizes are
 * converted between the model's units and the points or characters callers use.
 */
#include "platform/excel/range.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/basic/number.h"
#include "platform/basic/runtime_error.h"
#include "platform/excel/address.h"
#include "platform/excel/application.h"
#include "platform/excel/clipboard.h"
#include "platform/excel/constants.h"
#include "platform/excel/open_workbook.h"
#include "platform/excel/protection_check.h"
#include "platform/excel/workbook_file.h"
#include "platform/excel/worksheet.h"
#include "platform/workbook/cell_block.h"
#include "platform/workbook/column_width.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/number_format.h"

namespace kq::excel {
namespace {

constexpr double kMaxRowHeight = 409;

// Errors reach the caller as plain strings, so a cell holding the error #N/A and one holding that
// text read the same. The return after the switch covers a value outside the listed ones.
const char* ErrorText(workbook::CellError e) {
  switch (e) {
    case workbook::CellError::Null:
      return "#NULL!";
    case workbook::CellError::Div0:
      return "#DIV/0!";
    case workbook::CellError::Value:
      return "#VALUE!";
    case workbook::CellError::Ref:
      return "#REF!";
    case workbook::CellError::Name:
      return "#NAME?";
    case workbook::CellError::Num:
      return "#NUM!";
    case workbook::CellError::NA:
      return "#N/A";
  }
  return "#N/A";
}

// The number a text stands for, where that number reads back as the same text: "7.5" and
// "12" are numbers, while "0001", "1e5", " 12", "+3" and an 18-digit identity number stay
// texts, since turning them into numbers would lose what they show.
std::optional<double> ReadNumber(const std::string& text) {
  // Most texts are names and labels: they start with neither a digit nor a minus.
  if (text.empty() || !(text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))) return std::nullopt;
  // Whole numbers of up to 15 digits without a leading zero, the usual ones, are exact in a
  // double and read back as written: no need to parse and format them.
  const size_t sign = text[0] == '-' ? 1 : 0, digits = text.size() - sign;
  // A lone "0" passes here, while "007" and "-0" do not and go on to the slower check below. The
  // limit of 15 digits keeps the value under 2^53, up to which a double holds each whole number
  // exactly.
  if (digits >= 1 && digits <= 15 && (text[sign] != '0' || (digits == 1 && sign == 0)) &&
      text.find_first_not_of("0123456789", sign) == std::string::npos) {
    // Built up without the sign: "-12" gives 1, then 12, and is negated on return.
    int64_t whole = 0;
    for (size_t d = sign; d < text.size(); ++d) whole = whole * 10 + (text[d] - '0');
    return sign ? -static_cast<double>(whole) : static_cast<double>(whole);
  }
  // FormatNumber writes a finite number with these characters only: a text with any other
  // ("08:30", "2024-05-01") cannot read back as written, and is not parsed.
  if (text.find_first_not_of("0123456789.-+E", 1) != std::string::npos) return std::nullopt;
  // The round trip decides: "7.50" parses to 7.5, which is written "7.5", so the text stays a text
  // and keeps its last zero.
  std::optional<double> v = ParseNumber(text);
  if (!v || !std::isfinite(*v) || FormatNumber(*v) != text) return std::nullopt;
  return v;
}

// What typing a formula would refuse: text that is no tokens, unbalanced parentheses, an
// operator with nothing after it. The rest of the grammar is the file format's business,
// which is given the tokens read here.
std::vector<workbook::FormulaToken> CheckFormula(const std::string& text,
                                                  const workbook::SheetLimits& limits) {
  std::string why;
  std::optional<std::vector<workbook::FormulaToken>> tokens = workbook::TokenizeFormula(text, limits, &why);
  if (!tokens) throw RuntimeError(ErrorNumber::kApplication, why);
  // Spaces are skipped so that `last` ends as the last token that matters; it stays null when
  // there is none, which is refused as ending too early.
  int depth = 0;
  const workbook::FormulaToken* last = nullptr;
  for (const workbook::FormulaToken& t : *tokens) {
    if (t.kind == workbook::FormulaTokenKind::Space) continue;
    if (t.kind == workbook::FormulaTokenKind::OpenParen) ++depth;
    // Stopping at the first unmatched ")" leaves depth at -1. Without the break, "=1)+(2" would
    // count back to 0 and pass as balanced.
    if (t.kind == workbook::FormulaTokenKind::CloseParen && --depth < 0) break;
    last = &t;
  }
  // "%" stands after its operand, so "=A1%" is complete while "=A1+" is not.
  bool dangling = last && last->kind == workbook::FormulaTokenKind::Operator && last->text != "%";
  if (depth != 0 || !last || dangling)
    throw RuntimeError(ErrorNumber::kApplication,
                       "Formula \"" + text + "\": " +
                           (depth != 0 ? "its parentheses do not match." : "it ends too early."));
  return std::move(*tokens);
}

// `points` in twips; 1004 unless it is a height from 0 to 409 points.
uint16_t RowHeightTwips(double points) {
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too.
  if (!(points >= 0 && points <= kMaxRowHeight))
    throw RuntimeError(ErrorNumber::kApplication, "RowHeight: " + Variant(points).ToString() +
                                                      " is not a height from 0 to 409 points.");
  // A point is 20 twips, so the largest height, 409, gives 8180 and fits 16 bits. Rounding can
  // reach 0: 0.02 points is 0.4 twips, which SetRowHeight then takes as hiding the row.
  return static_cast<uint16_t>(std::lround(points * 20));
}

// A cell the save would refuse is refused as it is written: the report then fails where it
// goes wrong, not at the end with everything lost.
// `formula`: a formula's tokens, nullopt for a text.
void CheckSavable(const OpenWorkbook& book, const std::string& text,
                  std::optional<std::vector<workbook::FormulaToken>> formula) {
  // UnsavableCell returns the reason for a refusal, or nullopt when the cell can be saved in the
  // workbook's format.
  if (std::optional<std::string> why = UnsavableCell(*book.model, book.format, text, std::move(formula)))
    throw RuntimeError(ErrorNumber::kApplication, *why);
}

// Nothing is calculated here: a formula's value is the result stored with it. A cached value of
// none of the four kinds tested reads as Empty.
Variant CachedToVariant(const decltype(workbook::Formula::cached)& cached) {
  if (const double* d = std::get_if<double>(&cached)) return Variant(*d);
  if (const std::string* s = std::get_if<std::string>(&cached)) return Variant(*s);
  if (const bool* b = std::get_if<bool>(&cached)) return Variant(*b);
  if (const workbook::CellError* e = std::get_if<workbook::CellError>(&cached))
    return Variant(ErrorText(*e));
  return Variant();
}

}  // namespace


// One cell gives a plain value; a larger area gives an array of rows, each an array of its cells.
Variant Range::Value() const {
  workbook::Worksheet& sheet = sheet_.Sheet();
  const workbook::StyleTable& styles = sheet_.book()->model->styles;
  auto read = [&](int r, int c) -> Variant {
    const workbook::CellView v = sheet.ViewCell(r, c);
    switch (v.kind) {
      case workbook::CellView::Kind::Number:
        // The model has no date kind: a date is a number whose cell has a date format, so the
        // format decides the type returned.
        if (workbook::IsDateFormat(styles.Get(v.style).numberFormat)) return Variant(Date(v.number));
        return Variant(v.number);
      case workbook::CellView::Kind::Text:
        return Variant(*v.text);
      case workbook::CellView::Kind::Boolean:
        return Variant(v.boolean);
      case workbook::CellView::Kind::Error:
        return Variant(ErrorText(v.error));
      case workbook::CellView::Kind::Formula:
        return CachedToVariant(v.formula->cached);
      case workbook::CellView::Kind::Blank:
        break;
    }
    return Variant();
  };
  // Must come before the clamping below, since a single cell is returned bare and not inside an
  // array.
  if (area_.rows() == 1 && area_.columns() == 1) return read(area_.firstRow, area_.firstColumn);
  // Whole rows or columns read only as far as the sheet is used, as an array.
  workbook::CellRange used = sheet.UsedRange().value_or(
      workbook::CellRange{area_.firstRow, area_.firstColumn, area_.firstRow, area_.firstColumn});
  // The array can be smaller than the area: column A of a sheet used down to row 40 gives 40 rows.
  // The inner max keeps at least one row when the area starts below the used cells: for A50:A60 it
  // gives min(60, max(40, 50)) = 50, one row.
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

// Works in two stages: the value is classified and checked once for the whole area, then written
// cell by cell. Only texts and dates need each cell's format, so they alone go through `decide`.
void Range::SetValue(const Variant& value) {
  OpenWorkbook& open = sheet_.Book();
  workbook::Worksheet& sheet = *sheet_.sheet();
  workbook::Workbook& book = *open.model;
  if (sheet.limits().SpansAllColumns(area_) || sheet.limits().SpansAllRows(area_))
    throw RuntimeError(ErrorNumber::kApplication,
                       "Value: write whole rows or columns cell by cell, not at once.");
  RefuseLockedCells(book, sheet, area_);
  // Set only for a date; its presence is what makes `decide` look after the cell's number format.
  std::optional<double> dateSerial;
  workbook::CellValue cellValue;
  // A text is read per cell, since the cell's format decides what it becomes.
  const std::string* text = nullptr;
  bool formula = false;
  switch (value.type()) {
    // Leaves cellValue at its default, which blanks the cells.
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
      // An empty text is handled like Empty: with `text` null again, the cells are blanked by the
      // plain path below.
      if (text->empty()) {
        text = nullptr;
        break;
      }
      // A lone "=" is no formula and is stored as a text.
      formula = (*text)[0] == '=' && text->size() > 1;
      // Runs before any cell is written, so a refused text cannot leave the area half filled. The
      // check does not look at the cells' formats: a malformed formula is refused for
      // text-formatted cells as well.
      CheckSavable(open, *text, formula ? std::optional(CheckFormula(*text, sheet.limits())) : std::nullopt);
      break;
    }
    default:
      throw RuntimeError(ErrorNumber::kTypeMismatch);
  }
  // UpdateCell hands this the cell's present style and stores the cell it returns. With the text
  // format, "12" and "=A1" both stay texts; with another format they become the number 12 and a
  // formula.
  auto decide = [&](workbook::StyleId style) {
    const workbook::CellStyle& format = book.styles.Get(style);
    workbook::CellValue v;
    if (text) {
      // A text cell keeps what is typed into it.
      const bool asText = format.numberFormat == workbook::kTextFormat;
      std::optional<double> number = asText || formula ? std::nullopt : ReadNumber(*text);
      if (number)
        v = *number;
      else if (formula && !asText)
        v = workbook::Formula{*text, {}};
      else
        v = *text;
    } else {
      v = cellValue;
    }
    // A cell that already has a date format keeps it; another gets one that suits the serial,
    // since Value would otherwise read the date back as a bare number.
    if (dateSerial && !workbook::IsDateFormat(format.numberFormat)) {
      workbook::CellStyle dated = format;
      // The whole part is the day and the fraction the time: 0.5 gets the time format, 45000.25
      // date and time, 45000 the date alone. Serial 0 has no fraction and gets the date format.
      double whole = std::floor(*dateSerial);
      dated.numberFormat = whole == 0 && *dateSerial != 0 ? workbook::kTimeFormat
                           : whole != *dateSerial         ? workbook::kDateTimeFormat
                                                          : workbook::kDateFormat;
      // Cells refer to formats by id and may share one, so the change goes into a copy with its
      // own id and leaves other cells of the old style as they are.
      style = book.styles.Intern(dated);
    }
    return workbook::Cell{std::move(v), style};
  };
  if (!text && !dateSerial) {
    // The format changes nothing: the value goes in as it is.
    if (area_.rows() == 1 && area_.columns() == 1)
      return sheet.SetValue(area_.firstRow, area_.firstColumn, std::move(cellValue));
    for (int r = area_.firstRow; r <= area_.lastRow; ++r)
      for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) sheet.SetValue(r, c, cellValue);
    return;
  }
  for (int r = area_.firstRow; r <= area_.lastRow; ++r)
    for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) sheet.UpdateCell(r, c, decide);
}

// Looks at the top-left cell only, whatever the size of the range; a cell that is not stored gives
// "".
std::string Range::Formula() const {
  std::optional<workbook::Cell> cell = sheet_.Sheet().CopyCell(area_.firstRow, area_.firstColumn);
  if (!cell) return "";
  if (const workbook::Formula* f = std::get_if<workbook::Formula>(&cell->value)) return f->text;
  // Narrowed to one cell because Value on a larger range returns an array, which has no single
  // text.
  Variant v = Cells(1, 1).Value();
  // A date is given as its serial number, such as "45000", and not as a formatted date.
  if (v.type() == VarType::Date) return Variant(v.ToDouble()).ToString();
  return v.ToString();
}

// Reuses the workbook's last snapshot when it still matches, and otherwise takes a new one. In
// either case the clipboard gets a new Cells object around the block.
void Range::Copy() const {
  workbook::Worksheet& sheet = sheet_.Sheet();
  OpenWorkbook::LastCopy& last = sheet_.book()->lastCopy;
  // The merged areas are compared on their own because Merge and UnMerge edit that list directly,
  // so the revision is not relied on to show such a change.
  if (!(last.block && last.sheet == sheet_.sheet() && last.area == area_ &&
        last.revision == sheet.revision() &&
        last.block->merged == workbook::MergedInside(sheet, area_))) {
    // A summary copies its model row again after every row it inserts above it: the row has
    // only moved, and the last copy serves again at its new place once nothing else holds
    // it (this copy replaces the clipboard's content anyway).
    std::shared_ptr<workbook::CellBlock> moved;
    if (last.block && last.sheet == sheet_.sheet() &&
        workbook::SameContentAt(*last.block, sheet, area_)) {
      // Emptying comes first because the clipboard may hold the block itself. A use count of 1
      // afterwards means only lastCopy has it; with another holder, changing `source` would alter
      // that holder's block too, so a new copy is made instead.
      Clipboard::Instance().Empty();
      if (last.block.use_count() == 1) {
        moved = last.block;
        moved->source = area_;
      }
    }
    last = {sheet_.sheet(), area_, sheet.revision(),
            moved ? moved
                  : std::make_shared<workbook::CellBlock>(workbook::CopyBlock(sheet, area_))};
  }
  auto cells = std::make_shared<Clipboard::Cells>();
  cells->block = last.block;
  // PasteBlock needs the style table the block was copied from, which may belong to another
  // workbook than the one pasted into.
  cells->styles = &sheet_.book()->model->styles;
  cells->owner = sheet_.book();
  Clipboard::Instance().SetCells(std::move(cells));
}

// With cells on the clipboard this places the copied rows; with none it inserts as many blank rows
// as the range has.
void Range::Insert(const Variant& shift) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  workbook::Workbook& book = *sheet_.book()->model;
  if (!IsEntireRows())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Insert: only whole rows (Rows(...)) can be inserted here.");
  if (!shift.IsEmpty() && shift.ToInt32() != xlShiftDown)
    throw RuntimeError(ErrorNumber::kApplication, "Insert: whole rows shift down (xlShiftDown).");
  RefuseOnProtectedSheet(sheet, "insert rows");
  const size_t index = sheet_.Index();
  const int row = area_.firstRow;
  std::shared_ptr<const Clipboard::Cells> cells = Clipboard::Instance().GetCells();
  if (cells) {
    if (!cells->block->wholeRows())
      throw RuntimeError(ErrorNumber::kApplication,
                         "Insert: the clipboard holds cells, not whole rows; insert copied rows "
                         "or empty the clipboard first.");
    // The clipboard sets the count, not the range: with 3 copied rows, inserting at row 5 alone
    // adds rows 5 to 7. The rows are made first so that the paste lands on new rows and not on
    // existing content. The clipboard is not emptied, so a further Insert places the same rows
    // again.
    book.InsertRows(index, row, cells->block->rows());
    workbook::PasteBlock(*cells->block, *cells->styles, book, sheet, row, 1, true);
    return;
  }
  const int count = area_.rows();
  book.InsertRows(index, row, count);
  // Row 1 has no row above to take formats from.
  if (row == 1) return;
  // Blank rows take the formats of the row above, as Excel inserts them.
  std::vector<std::pair<int, workbook::StyleId>> styles;
  // Gathered before the new rows are written, so the walk over the row above is finished by then.
  // Style 0 is the default format and need not be set.
  sheet.ForEachCellInRow(row - 1, [&](int c, const workbook::Cell& cell) {
    if (cell.style != 0) styles.emplace_back(c, cell.style);
  });
  const workbook::RowInfo* above = sheet.FindRow(row - 1);
  // Taken by value because MutableRow below may add entries to the sheet, and the pointer from
  // FindRow is not relied on across that. The copy carries the whole RowInfo: height, hidden flag
  // and outline level.
  std::optional<workbook::RowInfo> info =
      above ? std::optional<workbook::RowInfo>(*above) : std::nullopt;
  for (int r = row; r < row + count; ++r) {
    for (auto [c, style] : styles) sheet.SetStyle(r, c, style);
    if (info) sheet.MutableRow(r) = *info;
  }
}

void Range::Delete(const Variant& shift) {
  sheet_.Check();
  if (!IsEntireRows())
    throw RuntimeError(ErrorNumber::kApplication,
                       "Delete: only whole rows (Rows(...)) can be deleted here.");
  if (!shift.IsEmpty() && shift.ToInt32() != xlShiftUp)
    throw RuntimeError(ErrorNumber::kApplication, "Delete: whole rows shift up (xlShiftUp).");
  RefuseOnProtectedSheet(sheet_.Sheet(), "delete rows");
  // Goes through the workbook by sheet index, as InsertRows does, and not through the sheet alone.
  sheet_.book()->model->DeleteRows(sheet_.Index(), area_.firstRow, area_.rows());
}

// A hidden row or column reads 0, and setting 0 hides it, as in Excel: the engines carry
// rows and columns over by copying their sizes, hidden ones included.
Variant Range::RowHeight() const {
  workbook::Worksheet& sheet = sheet_.Sheet();
  std::optional<double> height;
  for (int r = area_.firstRow; r <= area_.lastRow; ++r) {
    const workbook::RowInfo* info = sheet.FindRow(r);
    // 300 twips read as 15 points. A row without an entry has the sheet's default height.
    double h = (info ? (info->hidden ? 0 : info->heightTwips) : sheet.defaultRowHeightTwips) / 20.0;
    // Rows of different heights have no common answer and give Null, as soon as the first
    // difference is met.
    if (height && *height != h) return Variant::MakeNull();
    height = h;
  }
  return Variant(*height);
}

void Range::SetRowHeight(double points) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  // Converted before the loop, so a height out of range is refused with no row changed.
  const uint16_t twips = RowHeightTwips(points);
  RefuseOnProtectedSheet(sheet, "format rows");
  for (int r = area_.firstRow; r <= area_.lastRow; ++r) {
    workbook::RowInfo& info = sheet.MutableRow(r);
    // The height stays for when the row is shown again.
    info.hidden = twips == 0;
    if (info.hidden) continue;
    info.heightTwips = twips;
    // Marks the height as set by hand; StoredHeight then reports the row as not fitted.
    info.customHeight = true;
  }
}

// Reads the first row only. Together with SetStoredHeight it carries a height to other rows
// without turning a fitted one into one set by hand, which SetRowHeight would do.
StoredRowHeight Range::StoredHeight() const {
  const workbook::Worksheet& sheet = sheet_.Sheet();
  const workbook::RowInfo* info = sheet.FindRow(area_.firstRow);
  // A row without an entry counts as fitted, at the sheet's default height.
  if (!info) return {sheet.defaultRowHeightTwips / 20.0, true};
  return {info->hidden ? 0 : info->heightTwips / 20.0, !info->customHeight};
}

void Range::SetStoredHeight(const StoredRowHeight& height) {
  // A height set by hand, or the 0 that StoredHeight gives for a hidden row, is just what
  // SetRowHeight handles. Only a fitted, visible height needs the loop below.
  if (!height.fitted || height.points == 0) return SetRowHeight(height.points);
  workbook::Worksheet& sheet = sheet_.Sheet();
  const uint16_t twips = RowHeightTwips(height.points);
  RefuseOnProtectedSheet(sheet, "format rows");
  for (int r = area_.firstRow; r <= area_.lastRow; ++r) {
    workbook::RowInfo& info = sheet.MutableRow(r);
    info.hidden = false;
    info.heightTwips = twips;
    info.customHeight = false;
  }
}

Variant Range::ColumnWidth() const {
  workbook::Worksheet& sheet = sheet_.Sheet();
  // Widths count characters, so converting them needs the pixel width of a digit in the workbook's
  // default font.
  const int digit = DigitWidth();
  std::optional<double> width;
  for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) {
    const workbook::ColumnInfo* info = sheet.FindColumn(c);
    double w = !info         ? workbook::DefaultColumnWidthCharacters(sheet.defaultColumnWidth, digit)
               : info->hidden ? 0
                              : workbook::ColumnWidthFromFile(info->width256, digit);
    // As with RowHeight, columns of different widths give Null.
    if (width && *width != w) return Variant::MakeNull();
    width = w;
  }
  return Variant(*width);
}

void Range::SetColumnWidth(double characters) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  // The negated test refuses NaN as well.
  if (!(characters >= 0 && characters <= workbook::kMaxColumnWidth))
    throw RuntimeError(ErrorNumber::kApplication,
                       "ColumnWidth: " + Variant(characters).ToString() +
                           " is not a width from 0 to 255 characters.");
  RefuseOnProtectedSheet(sheet, "format columns");
  const int digit = DigitWidth();
  const uint16_t width = workbook::ColumnWidthToFile(characters, digit);
  for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) {
    // Has to be asked before MutableColumn, which supplies an entry for the column, after which a
    // new one could not be told from an old one.
    const bool known = sheet.FindColumn(c) != nullptr;
    workbook::ColumnInfo& info = sheet.MutableColumn(c);
    info.hidden = width == 0;
    if (info.hidden) {
      // A column that had an entry keeps its stored width while hidden; a new entry has none worth
      // keeping and is given the default width.
      if (!known)  // the width it shows again with
        info.width256 = workbook::ColumnWidthToFile(
            workbook::DefaultColumnWidthCharacters(sheet.defaultColumnWidth, digit), digit);
      continue;
    }
    info.width256 = width;
    info.customWidth = true;
  }
}

Variant Range::OutlineLevel() const {
  workbook::Worksheet& sheet = sheet_.Sheet();
  // A range covering the whole sheet is both entire rows and entire columns; it is treated as
  // rows, here and in SetOutlineLevel.
  const bool rows = IsEntireRows();
  if (!rows && !IsEntireColumns())
    throw RuntimeError(ErrorNumber::kApplication, "OutlineLevel: only whole rows or columns have one.");
  std::optional<int> level;
  const int first = rows ? area_.firstRow : area_.firstColumn;
  const int last = rows ? area_.lastRow : area_.lastColumn;
  for (int i = first; i <= last; ++i) {
    // Stored levels start at 0 and those given to callers at 1, so a row or column without an
    // entry reads 1.
    int l = 1;
    if (rows) {
      if (const workbook::RowInfo* info = sheet.FindRow(i)) l += info->outlineLevel;
    } else if (const workbook::ColumnInfo* info = sheet.FindColumn(i)) {
      l += info->outlineLevel;
    }
    if (level && *level != l) return Variant::MakeNull();
    level = l;
  }
  return Variant(static_cast<int32_t>(*level));
}

void Range::SetOutlineLevel(int level) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  const bool rows = IsEntireRows();
  if (!rows && !IsEntireColumns())
    throw RuntimeError(ErrorNumber::kApplication, "OutlineLevel: only whole rows or columns have one.");
  if (level < 1 || level > workbook::kMaxOutlineLevel + 1)
    throw RuntimeError(ErrorNumber::kApplication,
                       "OutlineLevel: " + std::to_string(level) + " is not a level from 1 to 8.");
  RefuseOnProtectedSheet(sheet, rows ? "group rows" : "group columns");
  // The range check above makes the cast fit: levels 1 to 8 are stored as 0 to 7.
  const auto value = static_cast<uint8_t>(level - 1);
  if (rows) {
    for (int r = area_.firstRow; r <= area_.lastRow; ++r) {
      const workbook::RowInfo* info = sheet.FindRow(r);
      // Writes only where the level changes, so setting level 1 on rows without an entry does not
      // create entries for them.
      if (info ? info->outlineLevel != value : value != 0) sheet.MutableRow(r).outlineLevel = value;
    }
  } else {
    for (int c = area_.firstColumn; c <= area_.lastColumn; ++c) {
      const workbook::ColumnInfo* info = sheet.FindColumn(c);
      if (info ? info->outlineLevel != value : value != 0) sheet.MutableColumn(c).outlineLevel = value;
    }
  }
}

// Style 0 is the workbook's default format. Reading and setting a width must use the same digit
// width, or a width would not read back as set.
int Range::DigitWidth() const {
  return workbook::DigitWidthPixels(sheet_.book()->model->styles.Get(0).font);
}

// With `across`, each row becomes a merged area of its own: A1:C3 gives A1:C1, A2:C2 and A3:C3.
void Range::Merge(bool across) {
  workbook::Worksheet& sheet = sheet_.Sheet();
  RefuseOnProtectedSheet(sheet, "merge cells");
  auto mergeOne = [&](workbook::CellRange m) {
    // A single cell is no merged area, so one-column ranges merged across change nothing.
    if (m.rows() == 1 && m.columns() == 1) return;
    // Two areas overlap when each starts no later than the other ends, in rows and in columns. An
    // overlapped area goes as a whole: merging A1:B2 drops an existing B2:C3.
    std::erase_if(sheet.mergedAreas, [&](const workbook::CellRange& o) {
      return o.firstRow <= m.lastRow && m.firstRow <= o.lastRow &&
             o.firstColumn <= m.lastColumn && m.firstColumn <= o.lastColumn;
    });
    // Only the top-left value stays, as Excel keeps it.
    for (int r = m.firstRow; r <= m.lastRow; ++r)
      for (int c = m.firstColumn; c <= m.lastColumn; ++c)
        if ((r != m.firstRow || c != m.firstColumn) && sheet.CopyCell(r, c))
          sheet.SetValue(r, c, workbook::CellValue{});
    // Added after the overlapping ones are gone, so the new area shares no cell with another in
    // the list.
    sheet.mergedAreas.push_back(m);
  };
  if (across) {
    for (int r = area_.firstRow; r <= area_.lastRow; ++r)
      mergeOne({r, area_.firstColumn, r, area_.lastColumn});
  } else {
    mergeOne(area_);
  }
}

// Touching a merged area is enough to dissolve all of it: A1 alone unmerges A1:C3. Values that
// Merge cleared do not come back.
void Range::UnMerge() {
  workbook::Worksheet& sheet = sheet_.Sheet();
  RefuseOnProtectedSheet(sheet, "unmerge cells");
  std::erase_if(sheet.mergedAreas, [&](const workbook::CellRange& o) {
    return o.firstRow <= area_.lastRow && area_.firstRow <= o.lastRow &&
           o.firstColumn <= area_.lastColumn && area_.firstColumn <= o.lastColumn;
  });
}

// Merged areas and ranges are both rectangles, so an area holding the two opposite corners holds
// the whole range. A range reaching beyond one merged area gives false, even if parts of it are
// merged.
bool Range::MergeCells() const {
  for (const workbook::CellRange& m : sheet_.Sheet().mergedAreas)
    if (m.Contains(area_.firstRow, area_.firstColumn) && m.Contains(area_.lastRow, area_.lastColumn))
      return true;
  return false;
}

std::string Range::Address() const { return FormatAddress(area_, sheet_.Sheet().limits()); }

bool Range::IsEntireRows() const { return sheet_.Sheet().limits().SpansAllColumns(area_); }
bool Range::IsEntireColumns() const { return sheet_.Sheet().limits().SpansAllRows(area_); }

// Counts from 1 at the range's top-left cell and may leave the range: on B2:C3, Cells(5, 1) is row
// 2 + 5 - 1 = 6, so B6. CheckCell tests the position against the sheet's limits only.
Range Range::Cells(int row, int column) const {
  int r = area_.firstRow + row - 1, c = area_.firstColumn + column - 1;
  CheckCell(r, c, sheet_.Sheet().limits());
  return Range(sheet_, {r, c, r, c});
}

Range Range::EntireRow() const {
  return Range(sheet_, sheet_.Sheet().limits().WholeRows(area_.firstRow, area_.lastRow));
}

Range Range::EntireColumn() const {
  return Range(sheet_, sheet_.Sheet().limits().WholeColumns(area_.firstColumn, area_.lastColumn));
}

excel::Worksheet Range::Worksheet() const {
  sheet_.Check();
  return excel::Worksheet(sheet_);
}

// The selection is kept per sheet, so selecting on one sheet leaves what is selected on the
// others.
void Range::Select() const {
  OpenWorkbook& book = sheet_.Book();
  excel::Worksheet(sheet_).Activate();
  book.selection[sheet_.sheet()] = area_;
}

}  // namespace kq::excel
