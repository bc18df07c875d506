// A worksheet part into the model, element by element as expat hands them over.
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/basic/date.h"
#include "platform/workbook/cell_range.h"
#include "platform/workbook/reference_edit.h"
#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/feature_names.h"
#include "platform/xlsx/style_names.h"
#include "platform/xlsx/format_error.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/read_context.h"
#include "platform/xlsx/text_decoding.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

using workbook::CellError;
using workbook::CellValue;
using workbook::Formula;

// Reads one worksheet part into a Worksheet in a single pass, then the drawing, comments and note
// shapes its relationships name. ReadSheet runs a SheetReader over the XML: Start prepares state
// for an element, Text fills one shared buffer while something is being collected, and End moves
// that buffer to its place and stores finished objects. Cells need the shared strings, their runs
// and the styles to be in ReadContext already. Much of what the model cannot hold is reported
// through ReadContext::Drop, while an unreadable cell position or number, or a shared string that
// does not exist, ends the reading with a FormatError.
std::optional<CellError> ErrorFromText(std::string_view t) {
  static constexpr std::pair<std::string_view, CellError> kErrors[] = {
      {"#NULL!", CellError::Null}, {"#DIV/0!", CellError::Div0}, {"#VALUE!", CellError::Value},
      {"#REF!", CellError::Ref},   {"#NAME?", CellError::Name},  {"#NUM!", CellError::Num},
      {"#N/A", CellError::NA}};
  for (const auto& [text, error] : kErrors)
    if (t == text) return error;
  return std::nullopt;
}

// "2024-02-29T12:00:00" as a serial of the workbook's date system; nullopt when unreadable.
std::optional<double> SerialOfIsoDate(const std::string& text, bool date1904) {
  try {
    // 19 characters reach to the end of the seconds, so fractions and a zone suffix are cut off
    // before parsing.
    double serial = Date::Parse(text.substr(0, std::min<size_t>(text.size(), 19))).serial();
    // Serials before 1 March 1900 count the day Excel believes 1900-02-29 was.
    if (serial < 61 && serial >= 1) serial -= 1;
    // The 1904 system starts 1462 days later: 45351.5 becomes 43889.5.
    if (date1904) serial -= 1462;
    return serial;
  } catch (...) {
    // Any failure to parse becomes nullopt, and CachedValue then keeps the text as it stands.
    return std::nullopt;
  }
}

// One object serves one sheet. The parser returns between tags, so whatever is still open (the
// row, the cell, a validation, a rule) lives in members until its end tag. The context, the sheet
// and the relationships are held by reference and must outlive the parse.
class SheetReader : public XmlHandler {
 public:
  SheetReader(ReadContext& ctx, workbook::Worksheet& sheet, const std::vector<Relationship>& rels)
      : ctx_(ctx), sheet_(sheet), rels_(rels) {}

  void Start(Ns ns, std::string_view local, const XmlAttributes& a) override {
    // Counts the open elements inside a skipped one, so that its own end tag is recognised: Choice
    // sets 1, a child makes it 2, the child's end 1 and Choice's end 0. End must count down for
    // every element counted here, whatever its namespace.
    if (skipDepth_) {
      ++skipDepth_;
      return;
    }
    if (ns == Ns::Markup) {
      // Of alternative content only the fallback is read: a choice may need what is unknown here.
      if (local == "Choice") skipDepth_ = 1;
      // The wrapper elements themselves do nothing. The children of a fallback arrive as ordinary
      // elements and are read below.
      return;
    }
    if (ns != Ns::Main) return;
    if (local == "c") return CellStart(a);
    if (local == "v") return Collect();
    if (local == "f") return FormulaStart(a);
    if (local == "is") return void(inInline_ = true);
    if (local == "t") {
      // Text inside a phonetic guide is not collected, so it never becomes part of the cell.
      if (inInline_ && phonetic_ == 0) Collect();
      return;
    }
    if (local == "rPh") return void(++phonetic_);
    if (local == "r" && inInline_) return void(++inlineRuns_);
    if (local == "row") return RowStart(a);
    if (local == "col") return ColumnElement(a);
    if (local == "mergeCell") {
      if (const char* ref = a.Find("ref")) {
        auto range = ParseCellRange(ref);
        // A merged area reaching past the limits is dropped whole, not clipped as Areas does. A
        // ref that is no range is passed over silently.
        if (range && range->lastRow <= sheet_.limits().rows && range->lastColumn <= sheet_.limits().columns)
          sheet_.mergedAreas.push_back(*range);
        else if (range)
          DropBeyond();
      }
      return;
    }
    if (local == "sheetView") return SheetView(a);
    if (local == "pane") return Pane(a);
    if (local == "sheetFormatPr") {
      // Heights are points in the file and twips in the model, 20 to the point: 15 becomes 300.
      // The clamp keeps the result within 16 bits.
      if (const char* h = a.Find("defaultRowHeight"))
        sheet_.defaultRowHeightTwips = uint16_t(std::clamp(std::lround(ParseDouble(h, 15) * 20), 0L, 8192L));
      sheet_.defaultColumnWidth = uint16_t(ParseLong(a.Find("baseColWidth"), 8, 0, 255));
      return;
    }
    if (local == "pageSetUpPr") return void(sheet_.pageSetup.fitToPage = ParseBool(a.Find("fitToPage"), false));
    if (local == "printOptions") {
      auto& p = sheet_.pageSetup;
      p.printGridlines = ParseBool(a.Find("gridLines"), false);
      p.printHeadings = ParseBool(a.Find("headings"), false);
      p.centreHorizontally = ParseBool(a.Find("horizontalCentered"), false);
      p.centreVertically = ParseBool(a.Find("verticalCentered"), false);
      return;
    }
    if (local == "pageMargins") {
      auto& p = sheet_.pageSetup;
      // The margin already in the model is the fallback, so a missing or unreadable attribute
      // leaves it as it was.
      p.leftMargin = ParseDouble(a.Find("left"), p.leftMargin);
      p.rightMargin = ParseDouble(a.Find("right"), p.rightMargin);
      p.topMargin = ParseDouble(a.Find("top"), p.topMargin);
      p.bottomMargin = ParseDouble(a.Find("bottom"), p.bottomMargin);
      p.headerMargin = ParseDouble(a.Find("header"), p.headerMargin);
      p.footerMargin = ParseDouble(a.Find("footer"), p.footerMargin);
      return;
    }
    if (local == "pageSetup") return PageSetupElement(a);
    if (local == "oddHeader" || local == "oddFooter") return Collect();
    if (local == "evenHeader" || local == "evenFooter" || local == "firstHeader" || local == "firstFooter")
      return Collect();
    // The <brk> elements of both lists look alike, so the list last opened decides whether Break
    // adds a row or a column break.
    if (local == "rowBreaks" || local == "colBreaks") return void(inRowBreaks_ = local == "rowBreaks");
    if (local == "brk") return Break(a);
    if (local == "sheetProtection") return Protection(a);
    if (local == "outlinePr") {
      sheet_.outline.summaryRowsBelow = ParseBool(a.Find("summaryBelow"), true);
      sheet_.outline.summaryColumnsRight = ParseBool(a.Find("summaryRight"), true);
      return;
    }
    if (local == "hyperlink") return HyperlinkElement(a);
    if (local == "dataValidation") return ValidationStart(a);
    if (local == "formula1" || local == "formula2" || local == "formula") return Collect();
    if (local == "conditionalFormatting") return FormattingStart(a);
    if (local == "cfRule") return RuleStart(a);
    if (local == "autoFilter") return FilterStart(a);
    if (local == "filterColumn") return FilterColumnStart(a);
    if (local == "customFilters") {
      // Conditions are joined by "or" unless the file says and="1". Without a column to apply to,
      // the element is ignored.
      if (filtering_ && !sheet_.autoFilter->columns.empty())
        sheet_.autoFilter->columns.back().orJoined = !ParseBool(a.Find("and"), false);
      return;
    }
    if (local == "customFilter" || local == "filter") return FilterCondition(local, a);
    // Comments and pictures are read from the sheet's relationships.
    if (local == "legacyDrawing" || local == "drawing") return;
    // Elements that are reported but not read. Drop discards repeats, so a hundred table parts
    // give one message for the sheet, and names sharing a description are reported together.
    static constexpr std::pair<std::string_view, std::string_view> kUnkept[] = {

        {"tablePart", "tables"},       {"picture", "background picture"},
        {"oleObject", "embedded objects"}, {"control", "form controls"},
        {"protectedRange", "protected ranges"}, {"dynamicFilter", "filters other than comparisons"},
        {"top10", "filters other than comparisons"}, {"colorFilter", "filters other than comparisons"},
        {"scenario", "scenarios"},     {"sortState", "sort settings"}};
    for (const auto& [name, what] : kUnkept)
      if (local == name && !what.empty()) return Drop(std::string(what));
  }

  void End(Ns ns, std::string_view local) override {
    if (skipDepth_) {
      --skipDepth_;
      return;
    }
    if (ns != Ns::Main) return;
    if (local == "v") {
      // The buffer is moved out, and Collect clears it before the next use. The cell is built only
      // at </c>, when its value and formula are both known.
      value_ = std::move(text_);
      hasValue_ = true;
      collecting_ = false;
    } else if (local == "f") {
      formulaText_ = std::move(text_);
      collecting_ = false;
    } else if (local == "t" && inInline_) {
      // Appended rather than assigned, since each run of an inline string has its own <t>.
      inlineText_ += text_;
      // A phonetic <t> also ends here without having collected anything. Were the buffer not
      // emptied, it would add the previous run's text a second time.
      text_.clear();
      collecting_ = false;
    } else if (local == "rPh") {
      --phonetic_;
    } else if (local == "is") {
      inInline_ = false;
    } else if (local == "c") {
      CellEnd();
    } else if (local == "oddHeader") {
      sheet_.pageSetup.header = DecodeEscapedText(text_);
      collecting_ = false;
    } else if (local == "oddFooter") {
      sheet_.pageSetup.footer = DecodeEscapedText(text_);
      collecting_ = false;
    } else if (local == "evenHeader" || local == "evenFooter" || local == "firstHeader" || local == "firstFooter") {
      // openpyxl writes them empty on every sheet.
      if (!text_.empty()) Drop("different headers and footers on first or even pages");
      collecting_ = false;
    } else if (local == "formula1" || local == "formula2" || local == "formula") {
      FormulaEnd(local);
    } else if (local == "dataValidation") {
      // validation_ is empty when ValidationStart found no usable area, and the element then
      // leaves nothing behind.
      if (validation_) sheet_.validations.push_back(std::move(*validation_));
      validation_.reset();
    } else if (local == "cfRule") {
      if (rule_ && formatting_) formatting_->rules.push_back(std::move(*rule_));
      rule_.reset();
    } else if (local == "conditionalFormatting") {
      // A block whose rules were all dropped is not stored.
      if (formatting_ && !formatting_->rules.empty()) sheet_.conditionalFormats.push_back(std::move(*formatting_));
      formatting_.reset();
    } else if (local == "autoFilter") {
      filtering_ = false;
    }
  }

  void Text(std::string_view text) override {
    // Text outside the collected elements, such as the white space between tags, is ignored.
    if (collecting_) text_.append(text);
  }

 private:
  // The sheet's name is part of the message, so repeats are merged within a sheet but not between
  // sheets of different names.
  void Drop(const std::string& what) { ctx_.Drop("sheet \"" + sheet_.name() + "\": " + what); }
  void DropBeyond() {
    Drop("what lies beyond row " + std::to_string(sheet_.limits().rows) + " or column " +
         std::to_string(sheet_.limits().columns));
  }
  void Collect(bool clear = true) {
    if (clear) text_.clear();
    collecting_ = true;
  }

  void RowStart(const XmlAttributes& a) {
    // A row without a number follows the one before it. The clamp goes one past the last file row,
    // so that a number too large is not taken for that last row.
    row_ = int(ParseLong(a.Find("r"), row_ + 1, 1, kFileMaxRows + 1));
    column_ = 0;
    // row_ is set before this return because the row's cells still arrive, and CellEnd uses it to
    // recognise them as out of reach.
    if (row_ > sheet_.limits().rows) return;
    const bool custom = ParseBool(a.Find("customHeight"), false);
    const char* ht = a.Find("ht");
    const bool hidden = ParseBool(a.Find("hidden"), false);
    // The s attribute counts only together with customFormat.
    const bool styled = ParseBool(a.Find("customFormat"), false) && a.Find("s");
    const long level = ParseLong(a.Find("outlineLevel"), 0, 0, workbook::kMaxOutlineLevel);
    const bool collapsed = ParseBool(a.Find("collapsed"), false);
    // A row that says nothing of its own gets no RowInfo; its cells are still read.
    if (!custom && !hidden && !styled && !ht && !level && !collapsed) return;
    workbook::RowInfo& info = sheet_.MutableRow(row_);
    // Without ht the row takes the sheet's default height, so sheetFormatPr has to be read before
    // the rows, as the format orders them. A height of 15.75 becomes 315 twips.
    info.heightTwips = ht ? uint16_t(std::clamp(std::lround(ParseDouble(ht, 15) * 20), 0L, 8192L))
                          : sheet_.defaultRowHeightTwips;
    info.customHeight = custom;
    info.hidden = hidden;
    if (styled) info.style = StyleOf(a.Find("s"));
    info.outlineLevel = uint8_t(level);
    info.collapsed = collapsed;
  }

  void ColumnElement(const XmlAttributes& a) {
    const long first = ParseLong(a.Find("min"), 0, 0, kFileMaxColumns);
    const long last = ParseLong(a.Find("max"), first, 0, kFileMaxColumns);
    // A missing min reads as 0 and ends here. A missing max means the single column min.
    if (first < 1 || last < first) return;
    const long level = ParseLong(a.Find("outlineLevel"), 0, 0, workbook::kMaxOutlineLevel);
    const bool collapsed = ParseBool(a.Find("collapsed"), false);
    const char* width = a.Find("width");
    const bool custom = ParseBool(a.Find("customWidth"), false);
    const bool hidden = ParseBool(a.Find("hidden"), false);
    const char* style = a.Find("style");
    // A range to the last column only sets what every column shows: the model keeps the
    // columns it can hold.
    const long end = std::min<long>(last, sheet_.limits().columns);
    // Every column of the range gets its own entry, which is why the end is cut first: with a
    // limit of 256, a range of 1 to 16384 makes 256 entries, not 16384.
    for (long c = first; c <= end; ++c) {
      workbook::ColumnInfo& info = sheet_.MutableColumn(int(c));
      if (width)
        info.width256 = uint16_t(std::clamp(std::lround(ParseDouble(width, 8.43) * 256), 0L, 65535L));
      // Widths are kept in 1/256 of a character: 8.43 becomes 2158. 65535 is the most the 16-bit
      // field holds.
      info.customWidth = custom;
      info.hidden = hidden;
      if (style) info.style = StyleOf(style);
      info.outlineLevel = uint8_t(level);
      info.collapsed = collapsed;
    }
  }

  // Maps a file's format index to the model's style through xfStyles. An index outside the table
  // is reported and gives style 0, the default.
  workbook::StyleId StyleOf(const char* s) {
    const long index = ParseLong(s, 0, 0, 1L << 30);
    if (size_t(index) >= ctx_.xfStyles.size()) {
      Drop("cell formats that the styles do not define (shown with the default)");
      return 0;
    }
    return ctx_.xfStyles[size_t(index)];
  }

  void CellStart(const XmlAttributes& a) {
    if (const char* r = a.Find("r")) {
      auto pos = ParseCellPosition(r);
      // A position that cannot be read stops the whole sheet, since guessing one could put the
      // value over another cell.
      if (!pos) throw FormatError("sheet \"" + sheet_.name() + "\" has a cell at \"" + std::string(r) + "\", which is no cell");
      if (pos->row != row_ && row_ == 0) row_ = pos->row;
      row_ = pos->row;
      column_ = pos->column;
    } else {
      if (row_ == 0) row_ = 1;
      // A cell without a reference follows the one before it. RowStart resets column_ to 0, so the
      // first such cell of a row lands in column 1.
      ++column_;
    }
    const char* t = a.Find("t");
    // A cell without a type holds a number.
    type_ = t ? t : "n";
    styleAttr_.clear();
    if (const char* s = a.Find("s")) styleAttr_ = s;
    // Everything a cell collects is reset here, because many cells have no <v>, <f> or <is> and
    // would otherwise show what the previous cell left.
    value_.clear();
    hasValue_ = false;
    formulaText_.clear();
    hasFormula_ = false;
    inlineText_.clear();
    inlineRuns_ = 0;
    sharedIndex_ = -1;
    stringOfCell_ = -1;
    sharedRef_.clear();
    formulaType_.clear();
  }

  void FormulaStart(const XmlAttributes& a) {
    hasFormula_ = true;
    const char* t = a.Find("t");
    formulaType_ = t ? t : "normal";
    // -1 marks a formula that is not shared, or a shared one without a readable index.
    sharedIndex_ = formulaType_ == "shared" ? ParseLong(a.Find("si"), -1, -1, 1L << 30) : -1;
    Collect();
  }

  void CellEnd() {
    if (row_ > sheet_.limits().rows || column_ > sheet_.limits().columns) {
      // Cells out of reach are reported only when they hold something; cells with a format alone
      // go silently. The return comes before CachedValue, so a bad value out here raises no error.
      if (hasValue_ || hasFormula_ || !inlineText_.empty()) DropBeyond();
      return;
    }
    // Must come before the runs are looked up below, as it sets stringOfCell_.
    CellValue cached = CachedValue();
    CellValue value;
    if (hasFormula_ && formulaType_ == "shared") {
      std::string text = formulaText_;
      auto it = shared_.find(sharedIndex_);
      if (!text.empty()) {
        // The cell carrying the text is the master. Its text and position are kept for the later
        // cells with the same index, so a follower finds its master only if that came earlier in
        // the part.
        shared_[sharedIndex_] = {text, row_, column_};
      } else if (it != shared_.end()) {
        std::string master = "=" + it->second.text;
        // The references are moved by the distance from the master: for a master in C2 and a
        // follower in C5, by 3 rows and 0 columns. If that yields nothing, the master's text is
        // used unchanged. The "=" is added for the call and taken off again, as MakeFormula adds
        // its own.
        auto moved = workbook::OffsetFormula(master, row_ - it->second.row, column_ - it->second.column,
                                                 sheet_.limits());
        text = (moved ? *moved : master).substr(1);
      } else {
        Drop("formula in " + CellRangeText({row_, column_, row_, column_}) + " kept as its value (its shared formula is missing)");
      }
      // The text is empty only when no master was found; the cell then keeps its last result as a
      // constant.
      value = text.empty() ? cached : MakeFormula(text, cached);
    } else if (hasFormula_ && (formulaType_ == "array" || formulaType_ == "dataTable")) {
      // The formula itself is not kept. The cell becomes a constant holding the last result.
      Drop(formulaType_ == "array" ? "array formulas (kept as their values)" : "data tables (kept as their values)");
      value = cached;
    } else if (hasFormula_ && !formulaText_.empty()) {
      // An <f> without text falls through to the cached value below.
      value = MakeFormula(formulaText_, cached);
    } else {
      value = cached;
    }
    const workbook::StyleId style = styleAttr_.empty() ? 0 : StyleOf(styleAttr_.c_str());
    // A cell with neither a value nor a style of its own is not stored; an empty one with a style
    // is.
    if (std::holds_alternative<std::monostate>(value) && style == 0) return;
    workbook::Cell cell{std::move(value), style};
    // Runs apply only when the cell's value is the text itself. A formula whose last result is a
    // shared string holds a Formula here and gets none.
    if (stringOfCell_ >= 0 && size_t(stringOfCell_) < ctx_.stringRuns.size() &&
        std::holds_alternative<std::string>(cell.value))
      for (const ReadContext::RawRun& r : ctx_.stringRuns[size_t(stringOfCell_)]) {
        // A run in the font already in effect (LibreOffice gives every run its properties)
        // changes nothing: it is not kept.
        const workbook::Font& cellFont = ctx_.book->styles.Get(style).font;
        const workbook::Font& font = r.font ? *r.font : cellFont;
        // The font in effect is that of the last run kept, or the cell's font before any. With the
        // cell's font A and runs in A, B, B and A, only the first B and the last A are kept.
        const workbook::Font& before = cell.runs.empty() ? cellFont : cell.runs.back().font;
        if (font == before) continue;
        cell.runs.push_back({r.start, font});
      }
    sheet_.SetCell(row_, column_, std::move(cell));
  }

  // Builds a formula from text without its "=" and copies the last result by type. If the cached
  // value is empty, f.cached keeps its default.
  CellValue MakeFormula(const std::string& text, const CellValue& cached) {
    Formula f;
    f.text = "=" + text;
    if (const double* d = std::get_if<double>(&cached)) f.cached = *d;
    else if (const std::string* s = std::get_if<std::string>(&cached)) f.cached = *s;
    else if (const bool* b = std::get_if<bool>(&cached)) f.cached = *b;
    else if (const CellError* e = std::get_if<CellError>(&cached)) f.cached = *e;
    return f;
  }

  // The value the cell shows: its constant, or the last result of its formula.
  CellValue CachedValue() {
    // Inline text comes from <is>, not <v>, so this case has to precede the check of hasValue_.
    if (type_ == "inlineStr") {
      if (inlineRuns_ > 1) Drop("rich text formatting");
      return DecodeEscapedText(inlineText_);
    }
    if (!hasValue_) return {};
    if (type_ == "s") {
      // Unreadable text gives -1, which fails the next check just as an index past the end does.
      const long index = ParseLong(value_.c_str(), -1, -1, 1L << 40);
      if (index < 0 || size_t(index) >= ctx_.strings.size())
        throw FormatError("sheet \"" + sheet_.name() + "\" cell " + CellRangeText({row_, column_, row_, column_}) +
                          " names shared string " + value_ + ", which does not exist");
      stringOfCell_ = index;
      // Already decoded by the shared strings' reader; decoding it again could change text that
      // only looks like an escape. The "str" case below is still raw.
      return ctx_.strings[size_t(index)];
    }
    if (type_ == "str") return DecodeEscapedText(value_);
    if (type_ == "b") return ParseBool(value_.c_str(), false);
    if (type_ == "e") {
      if (auto e = ErrorFromText(value_)) return *e;
      // An error whose text is not in the table still shows as an error.
      return CellError::NA;
    }
    if (type_ == "d") {
      if (auto serial = SerialOfIsoDate(value_, ctx_.date1904)) return *serial;
      return DecodeEscapedText(value_);
    }
    // An empty <v/> makes an empty cell rather than a failure.
    if (value_.empty()) return {};
    // NaN serves as the mark for unreadable text. ParseDouble refuses values that are not finite,
    // so no text in the file can produce it by itself.
    const double number = ParseDouble(value_.c_str(), std::nan(""));
    if (std::isnan(number))
      throw FormatError("sheet \"" + sheet_.name() + "\" cell " + CellRangeText({row_, column_, row_, column_}) +
                        " holds \"" + value_.substr(0, 40) + "\", which is not a number");
    return number;
  }

  void SheetView(const XmlAttributes& a) {
    if (viewSeen_++) return;  // the first view is the one shown
    auto& w = sheet_.window;
    w.showGridlines = ParseBool(a.Find("showGridLines"), true);
    w.showHeadings = ParseBool(a.Find("showRowColHeaders"), true);
    w.showZeros = ParseBool(a.Find("showZeros"), true);
    w.selected = ParseBool(a.Find("tabSelected"), false);
    w.zoomPercent = uint16_t(ParseLong(a.Find("zoomScale"), 100, 10, 400));
    sheet_.outline.showSymbols = ParseBool(a.Find("showOutlineSymbols"), true);
    if (const char* top = a.Find("topLeftCell"))
      if (auto pos = ParseCellPosition(top)) {
        // A corner beyond the limits is moved to the last row or column.
        w.topRow = std::min(pos->row, sheet_.limits().rows);
        w.leftColumn = std::min(pos->column, sheet_.limits().columns);
      }
  }

  void Pane(const XmlAttributes& a) {
    // Pane belongs to the view just opened. The counter is 1 only during the first, so the panes
    // of later views are ignored, as their settings are.
    if (viewSeen_ != 1) return;
    const char* state = a.Find("state");
    if (!state || (std::strcmp(state, "frozen") != 0 && std::strcmp(state, "frozenSplit") != 0)) {
      // A pane that is not frozen is reported only if it really splits the window.
      if (a.Find("xSplit") || a.Find("ySplit")) Drop("split windows");
      return;
    }
    // For frozen panes the splits are counts of columns and rows. At least one column is left to
    // scroll.
    sheet_.window.frozenColumns = uint16_t(ParseLong(a.Find("xSplit"), 0, 0, sheet_.limits().columns - 1));
    sheet_.window.frozenRows = uint16_t(ParseLong(a.Find("ySplit"), 0, 0, 65535));
  }

  void PageSetupElement(const XmlAttributes& a) {
    auto& p = sheet_.pageSetup;
    // Paper size and resolutions fall back to what the model already holds; scale, fit, copies and
    // first page number fall back to fixed defaults. The ranges given here keep each cast within
    // 16 bits.
    p.paperSize = uint16_t(ParseLong(a.Find("paperSize"), p.paperSize, 0, 65535));
    if (const char* o = a.Find("orientation")) p.landscape = std::strcmp(o, "landscape") == 0;
    p.scale = uint16_t(ParseLong(a.Find("scale"), 100, 10, 400));
    p.fitWidth = uint16_t(ParseLong(a.Find("fitToWidth"), 1, 0, 32767));
    p.fitHeight = uint16_t(ParseLong(a.Find("fitToHeight"), 1, 0, 32767));
    p.firstPageNumber = uint16_t(ParseLong(a.Find("firstPageNumber"), 1, 0, 65535));
    p.useFirstPageNumber = ParseBool(a.Find("useFirstPageNumber"), false);
    p.horizontalDpi = uint16_t(ParseLong(a.Find("horizontalDpi"), p.horizontalDpi, 0, 65535));
    p.verticalDpi = uint16_t(ParseLong(a.Find("verticalDpi"), p.verticalDpi, 0, 65535));
    p.blackAndWhite = ParseBool(a.Find("blackAndWhite"), false);
    p.draft = ParseBool(a.Find("draft"), false);
    if (const char* order = a.Find("pageOrder")) p.leftToRight = std::strcmp(order, "overThenDown") == 0;
    p.copies = uint16_t(ParseLong(a.Find("copies"), 1, 1, 65535));
  }

  void Break(const XmlAttributes& a) {
    // id is the index of the first row (column) of the new page, 0-based.
    const long id = ParseLong(a.Find("id"), -1, -1, kFileMaxRows);
    // A break before the first row or column separates nothing, and a missing id reads as -1. Both
    // are ignored.
    if (id < 1) return;
    // The model counts from 1: id 5 becomes a break at row 6.
    const long at = id + 1;
    if (inRowBreaks_) {
      if (at <= sheet_.limits().rows) sheet_.rowBreaks.push_back(int(at));
      else DropBeyond();
    } else {
      if (at <= sheet_.limits().columns) sheet_.columnBreaks.push_back(int(at));
      else DropBeyond();
    }
  }

  // "A1:B2 D4": the areas the model can hold.
  std::vector<workbook::CellRange> Areas(const char* sqref) {
    // Pieces that are no range are passed over. A piece reaching beyond the limits is reported and
    // clipped: with 65536 rows, A1:A1048576 becomes A1:A65536. The result may be empty, and
    // callers then ignore the whole element.
    std::vector<workbook::CellRange> areas;
    std::string_view rest = sqref ? sqref : "";
    while (!rest.empty()) {
      const size_t space = rest.find(' ');
      const std::string_view piece = rest.substr(0, space);
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
      // Two spaces in a row give an empty piece.
      if (piece.empty()) continue;
      auto range = ParseCellRange(piece);
      if (!range) continue;
      if (range->lastRow > sheet_.limits().rows || range->lastColumn > sheet_.limits().columns) {
        DropBeyond();
        range->lastRow = std::min(range->lastRow, sheet_.limits().rows);
        range->lastColumn = std::min(range->lastColumn, sheet_.limits().columns);
        // An area lying wholly beyond the limits is turned inside out by the clipping: rows 70000
        // to 80000 become 70000 to 65536. Nothing of it is left to keep.
        if (range->firstRow > range->lastRow || range->firstColumn > range->lastColumn) continue;
      }
      areas.push_back(*range);
    }
    return areas;
  }

  void Protection(const XmlAttributes& a) {
    auto& p = sheet_.protection;
    p.enabled = ParseBool(a.Find("sheet"), false);
    p.objects = ParseBool(a.Find("objects"), false);
    p.scenarios = ParseBool(a.Find("scenarios"), false);
    // The old password hash is written as hexadecimal digits: "00FF" is 255.
    if (const char* password = a.Find("password")) p.passwordHash = uint16_t(std::strtoul(password, nullptr, 16));
    if (a.Find("hashValue")) Drop("a sheet password kept as a SHA hash (the sheet stays protected without it)");
  }

  void HyperlinkElement(const XmlAttributes& a) {
    auto areas = Areas(a.Find("ref"));
    if (areas.empty()) return;
    workbook::Hyperlink link;
    // A link in the model has one area, so only the first of the list is used.
    link.area = areas.front();
    if (const char* id = a.Find("id", Ns::Relationships))
      if (const Relationship* r = FindById(rels_, id)) {
        // A target starting with "#" is a place inside this workbook.
        if (!r->target.empty() && r->target.front() == '#') link.location = r->target.substr(1);
        else link.target = r->target;
      }
    // Read after the relationship, so an explicit location wins over one taken from a "#" target.
    if (const char* location = a.Find("location")) link.location = location;
    if (const char* tip = a.Find("tooltip")) link.tooltip = tip;
    // Without a target or a location, for instance when the id names no relationship, there is
    // nothing to follow and the link is not kept.
    if (link.target.empty() && link.location.empty()) return;
    sheet_.hyperlinks.push_back(std::move(link));
  }

  void ValidationStart(const XmlAttributes& a) {
    workbook::DataValidation v;
    v.areas = Areas(a.Find("sqref"));
    // validation_ stays empty, so the formulas that follow are ignored too.
    if (v.areas.empty()) return;
    // The position of the name in the table is the value of the enum, so table and enum must keep
    // the same order. A name not found gives a negative index, which is raised to the first entry.
    // The operator and error style below work the same way.
    if (const char* t = a.Find("type")) v.type = workbook::ValidationType(std::max(IndexOfName(kValidationTypes, t), 0));
    if (const char* o = a.Find("operator"))
      v.op = workbook::ValidationOperator(std::max(IndexOfName(kValidationOperators, o), 0));
    if (const char* e = a.Find("errorStyle"))
      v.errorStyle = workbook::ValidationErrorStyle(std::max(IndexOfName(kErrorStyles, e), 0));
    v.allowBlank = ParseBool(a.Find("allowBlank"), false);
    // The package's flag hides the arrow; the model's shows it.
    v.showDropDown = !ParseBool(a.Find("showDropDown"), false);
    v.showInput = ParseBool(a.Find("showInputMessage"), false);
    v.showError = ParseBool(a.Find("showErrorMessage"), false);
    if (const char* s = a.Find("promptTitle")) v.promptTitle = s;
    if (const char* s = a.Find("prompt")) v.prompt = s;
    if (const char* s = a.Find("errorTitle")) v.errorTitle = s;
    if (const char* s = a.Find("error")) v.error = s;
    validation_ = std::move(v);
  }

  void FormattingStart(const XmlAttributes& a) {
    formatting_.emplace();
    formatting_->areas = Areas(a.Find("sqref"));
    // Without an area the block stays closed, and RuleStart then ignores its rules.
    if (formatting_->areas.empty()) formatting_.reset();
  }

  void RuleStart(const XmlAttributes& a) {
    rule_.reset();
    if (!formatting_) return;
    const std::string type = a.Find("type") ? a.Find("type") : "";
    workbook::ConditionalRule rule;
    if (type == "cellIs") {
      rule.kind = workbook::ConditionKind::CellValue;
      const char* o = a.Find("operator");
      // Index 0 is never used for a value comparison: a missing or unknown operator becomes 1.
      rule.op = workbook::ConditionOperator(std::max(o ? IndexOfName(kRuleOperators, o) : 1, 1));
    } else if (type == "expression") {
      rule.kind = workbook::ConditionKind::Expression;
      rule.op = workbook::ConditionOperator::None;
    } else {
      // rule_ stays empty here, so FormulaEnd discards the formulas of the dropped rule.
      return Drop("conditional formats other than value comparisons and formulas");
    }
    const long dxf = ParseLong(a.Find("dxfId"), -1, -1, 1L << 30);
    // A rule naming no known style is kept with the default one.
    if (dxf >= 0 && size_t(dxf) < ctx_.dxfs.size()) rule.style = ctx_.dxfs[size_t(dxf)];
    rule_ = std::move(rule);
  }

  void FormulaEnd(std::string_view local) {
    collecting_ = false;
    std::string text = DecodeEscapedText(text_);
    // These formulas are stored without a leading "=", unlike those of cells, which MakeFormula
    // gives one.
    if (!text.empty() && text.front() == '=') text.erase(0, 1);
    // The open object decides where the text goes. A validation names its two formulas apart, but
    // a rule repeats <formula>, so the first fills formula1 and the next formula2: for "between 1
    // and 10" these are "1" and "10". With nothing open the text is discarded.
    if (validation_) {
      (local == "formula2" ? validation_->formula2 : validation_->formula1) = std::move(text);
    } else if (rule_ && local == "formula") {
      (rule_->formula1.empty() ? rule_->formula1 : rule_->formula2) = std::move(text);
    }
  }

  void FilterStart(const XmlAttributes& a) {
    auto areas = Areas(a.Find("ref"));
    if (areas.empty()) return;
    sheet_.autoFilter = workbook::AutoFilter{areas.front(), {}};
    // Lets the column and condition elements through until </autoFilter>. While it is set,
    // sheet_.autoFilter holds a value, which the other handlers rely on.
    filtering_ = true;
  }

  void FilterColumnStart(const XmlAttributes& a) {
    if (!filtering_) return;
    workbook::FilterColumn column;
    column.column = int(ParseLong(a.Find("colId"), 0, 0, kFileMaxColumns));
    sheet_.autoFilter->columns.push_back(std::move(column));
  }

  void FilterCondition(std::string_view local, const XmlAttributes& a) {
    if (!filtering_ || sheet_.autoFilter->columns.empty()) return;
    workbook::FilterColumn& column = sheet_.autoFilter->columns.back();
    // The model has room for two conditions per column. The first two stay, and further ones are
    // only reported.
    if (column.conditions.size() == 2) return Drop("filters of more than two conditions");
    workbook::FilterCondition c;
    const char* o = local == "customFilter" ? a.Find("operator") : nullptr;
    const int op = o ? IndexOfName(kFilterOperators, o) : -1;
    // A missing or unknown operator gives -1, and -1 or 0 becomes 2. Plain <filter> elements have
    // no operator and so always compare for equality.
    c.op = workbook::FilterOperator(op >= 1 ? op : 2);  // without one, equal
    if (local == "filter") column.orJoined = true;  // a list of values: any of them
    const char* val = a.Find("val");
    const double number = ParseDouble(val, std::nan(""));
    // "10" is compared as the number 10, "north" as text. A missing val reads as NaN too and
    // becomes empty text.
    if (std::isnan(number)) {
      c.isText = true;
      c.text = val ? val : "";
    } else {
      c.number = number;
    }
    column.conditions.push_back(std::move(c));
  }

  // The master of a shared formula: its text without "=" and the position its references are
  // relative to.
  struct SharedFormula {
    std::string text;
    int row, column;
  };

  ReadContext& ctx_;
  workbook::Worksheet& sheet_;
  // Above 0 while inside a skipped element; Start and End then do nothing but count.
  int skipDepth_ = 0;
  // Counted from 1; 0 means no row, or no cell of this row, has been read yet.
  int row_ = 0, column_ = 0;
  // One buffer for all collected text. This works because the collected elements do not nest, so
  // each is finished before the next begins.
  std::string text_;
  bool collecting_ = false;
  std::string type_, styleAttr_, value_, formulaText_, formulaType_, inlineText_;
  bool hasValue_ = false, hasFormula_ = false, inInline_ = false;
  int inlineRuns_ = 0, phonetic_ = 0;
  long sharedIndex_ = -1;
  long stringOfCell_ = -1;  // the shared string a text cell shows, for its runs
  std::string sharedRef_;
  // Masters by their shared index, for this sheet only, as each sheet has its own reader.
  std::unordered_map<long, SharedFormula> shared_;
  int viewSeen_ = 0;
  bool inRowBreaks_ = true;
  const std::vector<Relationship>& rels_;
  // These three hold a value only between the start and end tags of an element being kept, and
  // their presence tells FormulaEnd who owns a formula.
  std::optional<workbook::DataValidation> validation_;
  std::optional<workbook::ConditionalFormat> formatting_;
  std::optional<workbook::ConditionalRule> rule_;
  bool filtering_ = false;
};

}  // namespace

void ReadSheet(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet) {
  // Must stay alive as long as the reader, which refers to it for the hyperlinks.
  const std::vector<Relationship> rels = ReadRelationships(*ctx.zip, part);
  SheetReader reader(ctx, sheet, rels);
  // The sheet's own part is required. The parts below are optional and are passed over when no
  // relationship names them or the package lacks them.
  if (!ParseXmlPart(*ctx.zip, part, reader))
    throw FormatError("the part \"" + part + "\" of sheet \"" + sheet.name() + "\" is missing");
  // After the cells, for the widths and heights the anchors are measured in.
  if (const Relationship* drawing = FindByType(rels, "drawing"); drawing && ctx.zip->Has(drawing->target))
    ReadDrawing(ctx, drawing->target, sheet);
  if (const Relationship* comments = FindByType(rels, "comments"); comments && ctx.zip->Has(comments->target))
    ReadComments(ctx, comments->target, sheet);
  // Runs after the comments, because it only marks which of them are shown; with none read there
  // is nothing to mark.
  if (const Relationship* shapes = FindByType(rels, "vmlDrawing"); shapes && !sheet.comments.empty() &&
                                                                  ctx.zip->Has(shapes->target))
    ReadNoteShapes(ctx, shapes->target, sheet);
  // The file may list breaks in any order and more than once. Sorting comes first since unique
  // removes only neighbouring repeats: 6, 3, 6 becomes 3, 6.
  std::sort(sheet.rowBreaks.begin(), sheet.rowBreaks.end());
  sheet.rowBreaks.erase(std::unique(sheet.rowBreaks.begin(), sheet.rowBreaks.end()), sheet.rowBreaks.end());
  std::sort(sheet.columnBreaks.begin(), sheet.columnBreaks.end());
  sheet.columnBreaks.erase(std::unique(sheet.columnBreaks.begin(), sheet.columnBreaks.end()), sheet.columnBreaks.end());
}

}  // namespace kq::xlsx
