// xl/worksheets/sheetN.xml, in the order the schema gives a worksheet's children; cells
// are written row by row straight into the compressor.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/workbook/cell_range.h"
#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/feature_names.h"
#include "platform/xlsx/style_names.h"
#include "platform/xlsx/namespaces.h"
#include "platform/xlsx/write_context.h"
#include "platform/xlsx/xml_writer.h"

namespace kq::xlsx {
namespace {

using workbook::CellError;
using workbook::CellView;

// Turns one worksheet of the model into its sheet part, then the parts that hang off it, and
// separately writes the shared string table. WriteSheet builds a SheetWriter for one call of Run,
// whose helpers append to the same XmlWriter, so the order of calls in Run is the order of the
// elements. Along the way Relate collects relationships in rels_, which go out last. Text cells
// hold an index obtained from the WriteContext, and WriteSharedStrings writes the strings those
// indexes point to, so it belongs after the sheets.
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

// The longest uint64_t, 18446744073709551615, has 20 digits, so 24 bytes are enough and ec needs
// no check. to_chars writes no terminator; the append goes by the end pointer.
void AppendUnsigned(std::string& out, uint64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// Serves one sheet and one run: rels_ and priority_ grow as elements are written and are not
// reset. Part numbers are the zero-based index plus one, so index 0 gives sheet1.xml.
class SheetWriter {
 public:
  SheetWriter(WriteContext& ctx, size_t index, ZipWriter& zip)
      : ctx_(ctx), index_(index), sheet_(ctx.book->Sheet(index)), zip_(zip),
        w_(zip, "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml") {}

  // Attr belongs to the element opened last, so an element's attributes must be written before its
  // first child is opened.
  void Run() {
    w_.Open("worksheet").Attr("xmlns", uri::kMain).Attr("xmlns:r", uri::kRelationships);
    const workbook::OutlineSettings& outline = sheet_.outline;
    // Both flags are on by default in the format, so the element is needed once either is off; it
    // then states both.
    const bool outlinePr = !outline.summaryRowsBelow || !outline.summaryColumnsRight;
    if (sheet_.pageSetup.fitToPage || outlinePr) {
      w_.Open("sheetPr");
      if (outlinePr)
        w_.Open("outlinePr").BoolAttr("summaryBelow", outline.summaryRowsBelow).BoolAttr("summaryRight", outline.summaryColumnsRight).Close();
      if (sheet_.pageSetup.fitToPage) w_.Open("pageSetUpPr").Attr("fitToPage", "1").Close();
      w_.Close();
    }
    // An empty sheet has no used range and gets the dimension A1. Cells receives the same optional
    // and then writes just the rows that carry properties.
    const auto used = sheet_.UsedRange();
    w_.Open("dimension").Attr("ref", used ? CellRangeText(*used) : std::string("A1")).Close();
    Views();
    w_.Open("sheetFormatPr")
        .Attr("baseColWidth", unsigned(sheet_.defaultColumnWidth))
        .Attr("defaultRowHeight", sheet_.defaultRowHeightTwips / 20.0);
    // 255 twips is 12.75 points; another height is marked custom so that a reader keeps it instead
    // of its own default.
    if (sheet_.defaultRowHeightTwips != 255) w_.Attr("customHeight", "1");
    int rowLevels = 0, columnLevels = 0;
    sheet_.ForEachRow([&](int, const workbook::RowInfo& i) { rowLevels = std::max<int>(rowLevels, i.outlineLevel); });
    sheet_.ForEachColumn([&](int, const workbook::ColumnInfo& i) { columnLevels = std::max<int>(columnLevels, i.outlineLevel); });
    if (rowLevels) w_.Attr("outlineLevelRow", rowLevels);
    if (columnLevels) w_.Attr("outlineLevelCol", columnLevels);
    w_.Close();
    Columns();
    Cells(used);
    Protection();
    AutoFilter();
    if (!sheet_.mergedAreas.empty()) {
      w_.Open("mergeCells").Attr("count", unsigned(sheet_.mergedAreas.size()));
      for (const workbook::CellRange& m : sheet_.mergedAreas) w_.Open("mergeCell").Attr("ref", CellRangeText(m)).Close();
      w_.Close();
    }
    ConditionalFormats();
    Validations();
    Hyperlinks();
    PrintSetup();
    if (!sheet_.pictures.empty())
      w_.Open("drawing").Attr("r:id", Relate("drawing", "../drawings/drawing" + std::to_string(index_ + 1) + ".xml")).Close();
    if (!sheet_.comments.empty()) {
      const std::string vml = Relate("vmlDrawing", "../drawings/vmlDrawing" + std::to_string(index_ + 1) + ".vml");
      // The returned id goes unused: no worksheet element names the comments part, which readers
      // find by the relationship's type. The VML drawing's id does go into legacyDrawing.
      Relate("comments", "../comments" + std::to_string(index_ + 1) + ".xml");
      w_.Open("legacyDrawing").Attr("r:id", vml).Close();
    }
    // The sheet part has to be finished before the comments, drawing and relationship parts are
    // started in the same zip_.
    w_.Finish();
    if (!sheet_.comments.empty()) WriteComments(sheet_, index_, zip_);
    if (!sheet_.pictures.empty()) WriteDrawing(ctx_, index_, zip_);
    if (!rels_.empty()) {
      XmlWriter r(zip_, "xl/worksheets/_rels/sheet" + std::to_string(index_ + 1) + ".xml.rels");
      r.Open("Relationships").Attr("xmlns", uri::kPackageRelationships);
      // Entry i goes out as rId i+1, the id Relate returned when the list had grown to i+1
      // entries. Sorting or dropping entries here would point the sheet at the wrong targets.
      for (size_t i = 0; i < rels_.size(); ++i) {
        r.Open("Relationship")
            .Attr("Id", "rId" + std::to_string(i + 1))
            .Attr("Type", std::string(uri::kRelationshipType) + rels_[i].type)
            .Attr("Target", rels_[i].target);
        // An external target, such as a hyperlink's, is not a part of the package; without this
        // mode a reader would look for it there.
        if (rels_[i].external) r.Attr("TargetMode", "External");
        r.Close();
      }
      r.Finish();
    }
  }

 private:
  void Views() {
    const workbook::SheetWindow& win = sheet_.window;
    w_.Open("sheetViews").Open("sheetView");
    if (!win.showGridlines) w_.Attr("showGridLines", "0");
    if (!win.showHeadings) w_.Attr("showRowColHeaders", "0");
    if (!win.showZeros) w_.Attr("showZeros", "0");
    if (!sheet_.outline.showSymbols) w_.Attr("showOutlineSymbols", "0");
    // The active sheet is marked selected even if its own flag is off.
    if (win.selected || int(index_) == ctx_.book->activeSheet) w_.Attr("tabSelected", "1");
    if (win.zoomPercent != 100) w_.Attr("zoomScale", unsigned(win.zoomPercent));
    // Positions count from 1 and a stored 0 is lifted to 1: topRow 0 with leftColumn 5 gives E1.
    if (win.topRow > 1 || win.leftColumn > 1) {
      std::string top;
      AppendCellPosition(top, std::max(win.topRow, 1), std::max(win.leftColumn, 1));
      w_.Attr("topLeftCell", top);
    }
    w_.Attr("workbookViewId", "0");
    // The pane's corner is the first cell past the frozen part. One frozen row and two frozen
    // columns give topLeftCell C2, xSplit 2, ySplit 1 and the active pane bottomRight.
    if (win.frozenRows || win.frozenColumns) {
      std::string first;
      AppendCellPosition(first, win.frozenRows + 1, win.frozenColumns + 1);
      w_.Open("pane");
      if (win.frozenColumns) w_.Attr("xSplit", unsigned(win.frozenColumns));
      if (win.frozenRows) w_.Attr("ySplit", unsigned(win.frozenRows));
      const char* pane = win.frozenRows && win.frozenColumns ? "bottomRight" : win.frozenRows ? "bottomLeft" : "topRight";
      w_.Attr("topLeftCell", first).Attr("activePane", pane).Attr("state", "frozen").Close();
    }
    w_.Close().Close();
  }

  // Neighbouring columns with equal properties share one col element: 2, 3 and 4 alike and 6 apart
  // give min 2 max 4, then min 6 max 6. This counts on ForEachColumn going in ascending order.
  void Columns() {
    std::vector<std::pair<int, workbook::ColumnInfo>> columns;
    sheet_.ForEachColumn([&](int c, const workbook::ColumnInfo& info) { columns.emplace_back(c, info); });
    if (columns.empty()) return;
    w_.Open("cols");
    for (size_t i = 0; i < columns.size();) {
      // j ends one past the run; a gap in the numbers or a different ColumnInfo stops it. Starting
      // at i + 1 makes a run at least one column long, so the outer loop always advances.
      size_t j = i + 1;
      while (j < columns.size() && columns[j].first == columns[j - 1].first + 1 && columns[j].second == columns[i].second) ++j;
      const workbook::ColumnInfo& info = columns[i].second;
      // Widths are held in 1/256 of a character: 2304 becomes 9.
      w_.Open("col").Attr("min", columns[i].first).Attr("max", columns[j - 1].first).Attr("width", info.width256 / 256.0);
      if (info.style) w_.Attr("style", unsigned(*info.style));
      if (info.hidden) w_.Attr("hidden", "1");
      if (info.customWidth) w_.Attr("customWidth", "1");
      if (info.outlineLevel) w_.Attr("outlineLevel", unsigned(info.outlineLevel));
      if (info.collapsed) w_.Attr("collapsed", "1");
      w_.Close();
      i = j;
    }
    w_.Close();
  }

  // Leaves the start tag open, and the caller must end it: self-closed for a row without cells,
  // plainly closed when cells follow. A null info means the row has no properties of its own.
  void RowStart(std::string& out, int row, const workbook::RowInfo* info) {
    out += "<row r=\"";
    AppendUnsigned(out, unsigned(row));
    out.push_back('"');
    if (info) {
      // Without customFormat a reader does not apply the row's s attribute.
      if (info->style) {
        out += " s=\"";
        AppendUnsigned(out, *info->style);
        out += "\" customFormat=\"1\"";
      }
      out += " ht=\"";
      XmlWriter::AppendNumber(out, info->heightTwips / 20.0);
      out.push_back('"');
      if (info->customHeight) out += " customHeight=\"1\"";
      if (info->hidden) out += " hidden=\"1\"";
      if (info->outlineLevel) {
        out += " outlineLevel=\"";
        AppendUnsigned(out, info->outlineLevel);
        out.push_back('"');
      }
      if (info->collapsed) out += " collapsed=\"1\"";
    }
  }

  // Merges two sequences that must both ascend by row: the cells and the rows with properties.
  // With properties on rows 2 and 5 and cells in 3 and 5, row 2 goes out empty, row 3 without
  // properties and row 5 with both.
  void Cells(const std::optional<workbook::CellRange>& used) {
    std::vector<std::pair<int, const workbook::RowInfo*>> rows;
    // Pointers are kept, not copies, so ForEachRow must hand out references to objects that
    // outlive the call.
    sheet_.ForEachRow([&](int r, const workbook::RowInfo& info) { rows.emplace_back(r, &info); });
    w_.Open("sheetData");
    std::string& out = w_.Raw();
    size_t nextRow = 0;  // into rows
    // 0 stands for no open row, as row numbers start at 1.
    int openRow = 0;
    auto closeRow = [&] {
      if (openRow) out += "</row>";
      openRow = 0;
    };
    // Rows with properties but no cells before `row` go out on their own.
    auto emptyRowsBefore = [&](int row) {
      while (nextRow < rows.size() && rows[nextRow].first < row) {
        RowStart(out, rows[nextRow].first, rows[nextRow].second);
        out += "/>";
        ++nextRow;
      }
    };
    if (used) {
      sheet_.ForEachViewIn(*used, [&](int row, int column, const CellView& v) {
        // The open row is ended before the property rows are let out; the other way round they
        // would land inside it.
        if (row != openRow) {
          closeRow();
          emptyRowsBefore(row);
          const workbook::RowInfo* info = nullptr;
          // Taking the entry advances nextRow, so emptyRowsBefore does not write this row a second
          // time.
          if (nextRow < rows.size() && rows[nextRow].first == row) info = rows[nextRow++].second;
          RowStart(out, row, info);
          out.push_back('>');
          openRow = row;
        }
        Cell(out, row, column, v);
        w_.Written();
      });
    }
    closeRow();
    // A bound one past the last row takes in the property rows still waiting, the sheet's last row
    // included.
    emptyRowsBefore(sheet_.limits().rows + 1);
    w_.Close();
  }

  // The start tag is still open after r and s, so each kind adds its own t attribute, if it needs
  // one, and closes the tag. Style 0 is left out, which a reader takes as the same thing.
  void Cell(std::string& out, int row, int column, const CellView& v) {
    out += "<c r=\"";
    AppendCellPosition(out, row, column);
    out.push_back('"');
    if (v.style) {
      out += " s=\"";
      AppendUnsigned(out, v.style);
      out.push_back('"');
    }
    switch (v.kind) {
      case CellView::Kind::Blank:
        out += "/>";
        return;
      case CellView::Kind::Number:
        out += "><v>";
        XmlWriter::AppendNumber(out, v.number);
        out += "</v></c>";
        return;
      case CellView::Kind::Boolean:
        out += v.boolean ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
        return;
      case CellView::Kind::Error:
        out += " t=\"e\"><v>";
        out += ErrorText(v.error);
        out += "</v></c>";
        return;
      case CellView::Kind::Text:
        out += " t=\"s\"><v>";
        // The value is an index into the shared strings, not the text. An empty run list counts as
        // plain, which is what lets WriteSharedStrings take front() of a rich string's runs.
        AppendUnsigned(out, v.runs && !v.runs->empty() ? ctx_.RichStringIndex(*v.text, v.runs) : ctx_.StringIndex(*v.text));
        out += "</v></c>";
        return;
      case CellView::Kind::Formula:
        return FormulaCell(out, row, column, *v.formula);
    }
  }

  // Without a result the cell carries its formula alone, and the value is left to the reader's own
  // calculation.
  void FormulaCell(std::string& out, int row, int column, const workbook::Formula& f) {
    // Only a result calculated now is saved: one read from a file may have gone stale.
    const workbook::FormulaResult* result = ctx_.results ? ctx_.results->Find(index_, row, column) : nullptr;
    // At most one of the four pointers is set, since a variant holds one alternative at a time;
    // without a result all four are null.
    const double* number = result ? std::get_if<double>(result) : nullptr;
    const std::string* text = result ? std::get_if<std::string>(result) : nullptr;
    const bool* boolean = result ? std::get_if<bool>(result) : nullptr;
    const CellError* error = result ? std::get_if<CellError>(result) : nullptr;
    // str marks the value as literal text, unlike the s in Cell, which means an index. A number
    // needs no t.
    if (text) out += " t=\"str\"";
    else if (boolean) out += " t=\"b\"";
    else if (error) out += " t=\"e\"";
    out += "><f>";
    std::string_view formula = f.text;
    // The f element holds the formula without its equals sign: =A1+1 is written as A1+1.
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    XmlWriter::Escape(out, formula, false);
    out += "</f>";
    // Infinity and NaN cannot be written as a cell number, so such a result leaves the formula
    // without a v.
    if (number && std::isfinite(*number)) {
      out += "<v>";
      XmlWriter::AppendNumber(out, *number);
      out += "</v>";
    } else if (text) {
      out += "<v>";
      XmlWriter::Escape(out, *text, false);
      out += "</v>";
    } else if (boolean) {
      out += *boolean ? "<v>1</v>" : "<v>0</v>";
    } else if (error) {
      out += "<v>";
      out += ErrorText(*error);
      out += "</v>";
    }
    out += "</c>";
  }

  void PrintSetup() {
    const workbook::PageSetup& p = sheet_.pageSetup;
    if (p.printGridlines || p.printHeadings || p.centreHorizontally || p.centreVertically) {
      w_.Open("printOptions");
      if (p.centreHorizontally) w_.Attr("horizontalCentered", "1");
      if (p.centreVertically) w_.Attr("verticalCentered", "1");
      if (p.printHeadings) w_.Attr("headings", "1");
      if (p.printGridlines) w_.Attr("gridLines", "1");
      w_.Close();
    }
    w_.Open("pageMargins")
        .Attr("left", p.leftMargin)
        .Attr("right", p.rightMargin)
        .Attr("top", p.topMargin)
        .Attr("bottom", p.bottomMargin)
        .Attr("header", p.headerMargin)
        .Attr("footer", p.footerMargin)
        .Close();
    // The scale and the fit counts both go out; the fitToPage flag that Run put into sheetPr tells
    // a reader which of them applies.
    w_.Open("pageSetup").Attr("paperSize", unsigned(p.paperSize)).Attr("scale", unsigned(p.scale));
    // A start page other than 1 is kept even while useFirstPageNumber is off, so the setting is
    // not lost.
    if (p.firstPageNumber != 1 || p.useFirstPageNumber) w_.Attr("firstPageNumber", unsigned(p.firstPageNumber));
    w_.Attr("fitToWidth", unsigned(p.fitWidth)).Attr("fitToHeight", unsigned(p.fitHeight));
    if (p.leftToRight) w_.Attr("pageOrder", "overThenDown");
    w_.Attr("orientation", p.landscape ? "landscape" : "portrait");
    if (p.blackAndWhite) w_.Attr("blackAndWhite", "1");
    if (p.draft) w_.Attr("draft", "1");
    if (p.useFirstPageNumber) w_.Attr("useFirstPageNumber", "1");
    w_.Attr("horizontalDpi", unsigned(p.horizontalDpi)).Attr("verticalDpi", unsigned(p.verticalDpi));
    if (p.copies != 1) w_.Attr("copies", unsigned(p.copies));
    w_.Close();
    if (!p.header.empty() || !p.footer.empty()) {
      w_.Open("headerFooter");
      if (!p.header.empty()) w_.Element("oddHeader", p.header);
      if (!p.footer.empty()) w_.Element("oddFooter", p.footer);
      w_.Close();
    }
    // max is the zero-based index of the last column a row break spans, and of the last row for a
    // column break.
    Breaks("rowBreaks", sheet_.rowBreaks, kFileMaxColumns - 1);
    Breaks("colBreaks", sheet_.columnBreaks, kFileMaxRows - 1);
  }

  // type is the tail that Run appends to uri::kRelationshipType; a target that is not external is
  // relative to the sheet part.
  struct Rel {
    std::string type, target;
    bool external = false;
  };
  // The id of a new relationship of this sheet.
  std::string Relate(const std::string& type, const std::string& target, bool external = false) {
    // The number is the size after the push, so the first id is rId1. Each call makes a new entry,
    // even for a target seen before.
    rels_.push_back({type, target, external});
    return "rId" + std::to_string(rels_.size());
  }

  // Joins ranges with spaces as sqref expects, for example A1:B2 D4:E5.
  static std::string AreasText(const std::vector<workbook::CellRange>& areas) {
    std::string s;
    for (const workbook::CellRange& a : areas) {
      if (!s.empty()) s.push_back(' ');
      s += CellRangeText(a);
    }
    return s;
  }

  void Protection() {
    const workbook::SheetProtection& p = sheet_.protection;
    if (!p.enabled) return;
    w_.Open("sheetProtection");
    if (p.passwordHash) {
      // Four upper-case hex digits with leading zeros: 0x1A becomes 001A. A hash of 0 leaves the
      // attribute out.
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", unsigned(p.passwordHash));
      w_.Attr("password", hex);
    }
    w_.Attr("sheet", "1");
    if (p.objects) w_.Attr("objects", "1");
    if (p.scenarios) w_.Attr("scenarios", "1");
    w_.Close();
  }

  void AutoFilter() {
    if (!sheet_.autoFilter) return;
    const workbook::AutoFilter& f = *sheet_.autoFilter;
    w_.Open("autoFilter").Attr("ref", CellRangeText(f.area));
    for (const workbook::FilterColumn& c : f.columns) {
      w_.Open("filterColumn").Attr("colId", c.column).Open("customFilters");
      // The format joins conditions by "or" unless told otherwise, so "and" is stated, and just
      // where there is more than one condition to join.
      if (!c.orJoined && c.conditions.size() > 1) w_.Attr("and", "1");
      for (const workbook::FilterCondition& k : c.conditions) {
        w_.Open("customFilter");
        // The enum's number indexes the name table, so both must keep the same order. Equal is the
        // format's default and is omitted.
        if (k.op != workbook::FilterOperator::Equal) w_.Attr("operator", kFilterOperators[size_t(k.op)]);
        if (k.isText) w_.Attr("val", k.text);
        else w_.Attr("val", k.number);
        w_.Close();
      }
      w_.Close().Close();
    }
    w_.Close();
  }

  void ConditionalFormats() {
    for (const workbook::ConditionalFormat& f : sheet_.conditionalFormats) {
      w_.Open("conditionalFormatting").Attr("sqref", AreasText(f.areas));
      for (const workbook::ConditionalRule& r : f.rules) {
        w_.Open("cfRule").Attr("type", r.kind == workbook::ConditionKind::Expression ? "expression" : "cellIs");
        // dxfId runs on across sheets through ctx_, while priority starts at 1 in each: with
        // nextDxf at 2, the next sheet's first rule gets dxfId 2 and priority 1. The dxf list in
        // the styles part therefore has to follow the order in which sheets and rules are written.
        w_.Attr("dxfId", unsigned(ctx_.nextDxf++)).Attr("priority", unsigned(++priority_));
        if (r.kind == workbook::ConditionKind::CellValue && r.op != workbook::ConditionOperator::None)
          w_.Attr("operator", kRuleOperators[size_t(r.op)]);
        if (!r.formula1.empty()) w_.Element("formula", r.formula1);
        if (!r.formula2.empty()) w_.Element("formula", r.formula2);
        w_.Close();
      }
      w_.Close();
    }
  }

  void Validations() {
    if (sheet_.validations.empty()) return;
    w_.Open("dataValidations").Attr("count", unsigned(sheet_.validations.size()));
    for (const workbook::DataValidation& v : sheet_.validations) {
      w_.Open("dataValidation");
      // None, stop and between are what a reader assumes for a missing type, errorStyle and
      // operator, so those values are not written.
      if (v.type != workbook::ValidationType::Any) w_.Attr("type", kValidationTypes[size_t(v.type)]);
      if (v.errorStyle != workbook::ValidationErrorStyle::Stop) w_.Attr("errorStyle", kErrorStyles[size_t(v.errorStyle)]);
      if (v.op != workbook::ValidationOperator::Between) w_.Attr("operator", kValidationOperators[size_t(v.op)]);
      if (v.allowBlank) w_.Attr("allowBlank", "1");
      if (!v.showDropDown) w_.Attr("showDropDown", "1");  // the package's flag hides the arrow
      if (v.showInput) w_.Attr("showInputMessage", "1");
      if (v.showError) w_.Attr("showErrorMessage", "1");
      if (!v.errorTitle.empty()) w_.Attr("errorTitle", v.errorTitle);
      if (!v.error.empty()) w_.Attr("error", v.error);
      if (!v.promptTitle.empty()) w_.Attr("promptTitle", v.promptTitle);
      if (!v.prompt.empty()) w_.Attr("prompt", v.prompt);
      w_.Attr("sqref", AreasText(v.areas));
      if (!v.formula1.empty()) w_.Element("formula1", v.formula1);
      if (!v.formula2.empty()) w_.Element("formula2", v.formula2);
      w_.Close();
    }
    w_.Close();
  }

  void Hyperlinks() {
    if (sheet_.hyperlinks.empty()) return;
    w_.Open("hyperlinks");
    for (const workbook::Hyperlink& h : sheet_.hyperlinks) {
      w_.Open("hyperlink").Attr("ref", CellRangeText(h.area));
      // The target goes into the relationships and the element keeps its id, while a location, a
      // place inside a document, stays in the element. A link may have both.
      if (!h.target.empty()) w_.Attr("r:id", Relate("hyperlink", h.target, true));
      if (!h.location.empty()) w_.Attr("location", h.location);
      if (!h.tooltip.empty()) w_.Attr("tooltip", h.tooltip);
      w_.Close();
    }
    w_.Close();
  }

  void Breaks(std::string_view element, const std::vector<int>& breaks, int max) {
    if (breaks.empty()) return;
    // Every break below is written with man set, so the manual count equals the total.
    w_.Open(element).Attr("count", unsigned(breaks.size())).Attr("manualBreakCount", unsigned(breaks.size()));
    // The id is one less than the stored number: 11 is written as 10.
    for (int b : breaks) w_.Open("brk").Attr("id", b - 1).Attr("max", max).Attr("man", "1").Close();
    w_.Close();
  }

  WriteContext& ctx_;
  size_t index_;
  // Refers into the book of ctx_, which must outlive the writer.
  const workbook::Worksheet& sheet_;
  ZipWriter& zip_;
  XmlWriter w_;
  std::vector<Rel> rels_;
  unsigned priority_ = 0;
};

}  // namespace

void WriteSheet(WriteContext& ctx, size_t index, ZipWriter& zip) { SheetWriter(ctx, index, zip).Run(); }

void WriteSharedStrings(const WriteContext& ctx, ZipWriter& zip) {
  XmlWriter w(zip, "xl/sharedStrings.xml");
  // count is how often strings are used and uniqueCount how many the table holds: three cells
  // sharing one text make 3 and 1.
  w.Open("sst").Attr("xmlns", uri::kMain).Attr("count", int64_t(ctx.stringUses)).Attr("uniqueCount", int64_t(ctx.strings.size()));
  for (size_t i = 0; i < ctx.strings.size(); ++i) {
    const std::string_view s = ctx.strings[i];
    std::string& out = w.Raw();
    // stringRuns is parallel to strings; a null entry marks a plain text.
    if (const workbook::TextRuns* runs = ctx.stringRuns[i]) {
      // Text before the first run is in the cell's font: a run without properties.
      out += "<si>";
      // Closes the r element its caller opened, because a run's font properties must stand between
      // the start of r and its t.
      auto piece = [&](size_t from, size_t to) {
        std::string& o = w.Raw();
        o += "<t xml:space=\"preserve\">";
        XmlWriter::Escape(o, s.substr(from, to - from), false);
        o += "</t></r>";
      };
      // Starts are clamped to the text's length. For "Hello World" with one run at 6, this piece
      // covers 0 to 6 and the run 6 to 11.
      const size_t first = std::min<size_t>(runs->front().start, s.size());
      if (first > 0) {
        out += "<r>";
        piece(0, first);
      }
      for (size_t k = 0; k < runs->size(); ++k) {
        const size_t from = std::min<size_t>((*runs)[k].start, s.size());
        const size_t to = k + 1 < runs->size() ? std::min<size_t>((*runs)[k + 1].start, s.size()) : s.size();
        // Skips empty pieces: of two runs that both start at 3 the first covers nothing, and
        // neither does a run that starts past the end.
        if (to <= from) continue;
        w.Raw() += "<r>";
        WriteFont(w, (*runs)[k].font, "rPr", "rFont");
        piece(from, to);
      }
      w.Raw() += "</si>";
    } else {
      // A reader may trim white space at the ends of a text unless xml:space tells it to preserve
      // it.
      const bool keepSpaces = !s.empty() && (s.front() == ' ' || s.back() == ' ' || s.front() == '\t' ||
                                             s.back() == '\t' || s.front() == '\n' || s.back() == '\n');
      out += keepSpaces ? "<si><t xml:space=\"preserve\">" : "<si><t>";
      XmlWriter::Escape(out, s, false);
      out += "</t></si>";
    }
    w.Written();
  }
  w.Finish();
}

}  // namespace kq::xlsx
