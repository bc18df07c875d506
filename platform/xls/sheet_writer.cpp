#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/xls/auto_filter_records.h"
#include "platform/xls/biff_string.h"
#include "platform/xls/bof_record.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/drawing_records.h"
#include "platform/xls/formula_encoder.h"
#include "platform/xls/hyperlink_records.h"
#include "platform/xls/validation_records.h"
#include "platform/xls/conditional_format_records.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_writer.h"
#include "platform/xls/rk_number.h"
#include "platform/xls/shared_strings.h"
#include "platform/xls/write_context.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::xls {
namespace {

using workbook::CellError;
using workbook::CellView;
using workbook::Formula;

constexpr int kRowsPerBlock = 32;
constexpr size_t kMaxBreaks = 1026;  // manual page breaks each way

class SheetWriter {
 public:
  SheetWriter(WriteContext& ctx, size_t index, std::vector<uint8_t>& out)
      : ctx_(ctx), sheet_(ctx.book->Sheet(index)), index_(index), w_(out) {}

  void Run() {
    WriteBof(w_, rec::kBofWorksheet);
    Settings();
    PageSetup();
    Columns();
    AutoFilter();
    Dimensions();
    Cells();
    Drawing();
    Window();
    Merged();
    ConditionalFormats();
    Hyperlinks();
    Validations();
    w_.Write(rec::kEof, {});
  }

 private:
  void F64Rec(uint16_t type, double v) {
    w_.Record(type, [&](ByteWriter& b) { b.F64(v); });
  }

  void Settings() {
    w_.U16Record(rec::kCalcCount, 100);
    w_.U16Record(rec::kCalcMode, 1);  // automatic
    w_.U16Record(rec::kRefMode, 1);   // A1
    w_.U16Record(rec::kIteration, 0);
    F64Rec(rec::kDelta, 0.001);
    w_.U16Record(rec::kSaveRecalc, 1);
    const workbook::PageSetup& p = sheet_.pageSetup;
    w_.U16Record(rec::kPrintHeaders, p.printHeadings);
    w_.U16Record(rec::kPrintGridlines, p.printGridlines);
    w_.U16Record(rec::kGridSet, 1);
    Guts();
    w_.Record(rec::kDefaultRowHeight, [&](ByteWriter& b) {
      b.U16(0);
      b.U16(sheet_.defaultRowHeightTwips);
    });
    const workbook::OutlineSettings& o = sheet_.outline;
    w_.U16Record(rec::kWsBool, uint16_t(0x0001 | (o.summaryRowsBelow ? 0x0040 : 0) |
                                        (o.summaryColumnsRight ? 0x0080 : 0) |
                                        (p.fitToPage ? 0x0100 : 0) | (o.showSymbols ? 0x0400 : 0)));
  }

  // The outline's depth each way and the width of its bar in pixels, as Excel sizes it.
  void Guts() {
    int rows = 0, columns = 0;
    sheet_.ForEachRow([&](int, const workbook::RowInfo& info) { rows = std::max<int>(rows, info.outlineLevel); });
    sheet_.ForEachColumn(
        [&](int, const workbook::ColumnInfo& info) { columns = std::max<int>(columns, info.outlineLevel); });
    rows = std::min(rows, workbook::kMaxOutlineLevel);
    columns = std::min(columns, workbook::kMaxOutlineLevel);
    w_.Record(rec::kGuts, [&](ByteWriter& b) {
      b.U16(uint16_t(rows ? 17 + 12 * rows : 0));
      b.U16(uint16_t(columns ? 17 + 12 * columns : 0));
      b.U16(uint16_t(rows ? rows + 1 : 0));
      b.U16(uint16_t(columns ? columns + 1 : 0));
    });
  }

  void Protection() {
    const workbook::SheetProtection& p = sheet_.protection;
    if (!p.enabled) return;
    w_.U16Record(rec::kProtect, 1);
    if (p.scenarios) w_.U16Record(rec::kScenProtect, 1);
    if (p.objects) w_.U16Record(rec::kObjProtect, 1);
    w_.U16Record(rec::kPassword, p.passwordHash);
  }

  void Breaks(uint16_t type, std::vector<int> breaks, int limit, uint16_t spanEnd) {
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    std::erase_if(breaks, [&](int b) { return b < 2 || b > limit; });
    if (breaks.empty()) return;
    if (breaks.size() > kMaxBreaks)
      throw RuntimeError(ErrorNumber::kApplication,
                         "Cannot write the workbook: sheet \"" + sheet_.name() + "\" has " +
                             std::to_string(breaks.size()) + " manual page breaks one way, more than the " +
                             std::to_string(kMaxBreaks) + " a file can hold");
    w_.Record(type, [&](ByteWriter& b) {
      b.U16(uint16_t(breaks.size()));
      for (int at : breaks) {
        b.U16(uint16_t(at - 1));
        b.U16(0);
        b.U16(spanEnd);
      }
    });
  }

  void PageSetup() {
    const workbook::PageSetup& p = sheet_.pageSetup;
    Breaks(rec::kHorizontalPageBreaks, sheet_.rowBreaks, workbook::kXlsLimits.rows, 255);
    Breaks(rec::kVerticalPageBreaks, sheet_.columnBreaks, workbook::kXlsLimits.columns, 65535);
    w_.Record(rec::kHeader, [&](ByteWriter& b) {
      if (!p.header.empty()) WriteBiffString(b, p.header, false, 255);
    });
    w_.Record(rec::kFooter, [&](ByteWriter& b) {
      if (!p.footer.empty()) WriteBiffString(b, p.footer, false, 255);
    });
    w_.U16Record(rec::kHCenter, p.centreHorizontally);
    w_.U16Record(rec::kVCenter, p.centreVertically);
    F64Rec(rec::kLeftMargin, p.leftMargin);
    F64Rec(rec::kRightMargin, p.rightMargin);
    F64Rec(rec::kTopMargin, p.topMargin);
    F64Rec(rec::kBottomMargin, p.bottomMargin);
    w_.Record(rec::kSetup, [&](ByteWriter& b) {
      b.U16(p.paperSize);
      b.U16(p.scale);
      b.U16(p.firstPageNumber);
      b.U16(p.fitWidth);
      b.U16(p.fitHeight);
      b.U16(uint16_t((p.leftToRight ? 0x01 : 0) | (p.landscape ? 0 : 0x02) |
                     (p.blackAndWhite ? 0x08 : 0) | (p.draft ? 0x10 : 0) |
                     (p.useFirstPageNumber ? 0x80 : 0)));
      b.U16(p.horizontalDpi);
      b.U16(p.verticalDpi);
      b.F64(p.headerMargin);
      b.F64(p.footerMargin);
      b.U16(p.copies);
    });
  }

  void Columns() {
    Protection();
    w_.U16Record(rec::kDefColWidth, sheet_.defaultColumnWidth);
    // Runs of equal neighbouring columns share one COLINFO.
    int runFirst = 0, runLast = 0;
    workbook::ColumnInfo run;
    auto flush = [&] {
      if (!runFirst) return;
      w_.Record(rec::kColInfo, [&](ByteWriter& b) {
        b.U16(uint16_t(runFirst - 1));
        b.U16(uint16_t(runLast - 1));
        b.U16(run.width256);
        b.U16(run.style ? ctx_.XfOf(*run.style) : ctx_.XfOf(0));
        b.U16(uint16_t((run.hidden ? 0x01 : 0) | (run.customWidth ? 0x02 : 0) |
                       (std::min<int>(run.outlineLevel, workbook::kMaxOutlineLevel) << 8) |
                       (run.collapsed ? 0x1000 : 0)));
        b.U16(0);
      });
      runFirst = 0;
    };
    sheet_.ForEachColumn([&](int column, const workbook::ColumnInfo& info) {
      if (column < 1 || column > workbook::kXlsLimits.columns) return;
      if (runFirst && column == runLast + 1 && info == run) {
        runLast = column;
        return;
      }
      flush();
      runFirst = runLast = column;
      run = info;
    });
    flush();
  }

  void AutoFilter() {
    if (!sheet_.autoFilter) return;
    const workbook::AutoFilter& f = *sheet_.autoFilter;
    if (!f.columns.empty()) w_.Write(rec::kFilterMode, {});
    w_.U16Record(rec::kAutoFilterInfo, uint16_t(f.area.columns()));
    for (const workbook::FilterColumn& c : f.columns)
      if (c.column >= 0 && c.column < f.area.columns() && !c.conditions.empty())
        w_.Write(rec::kAutoFilter, EncodeFilterColumn(c));
  }

  void Dimensions() {
    auto used = sheet_.UsedRange();
    w_.Record(rec::kDimensions, [&](ByteWriter& b) {
      if (used) {
        b.U32(uint32_t(used->firstRow - 1));
        b.U32(uint32_t(used->lastRow));
        b.U16(uint16_t(used->firstColumn - 1));
        b.U16(uint16_t(used->lastColumn));
      } else {
        // An empty sheet: first and last row and column all 0.
        b.U32(0);
        b.U32(0);
        b.U16(0);
        b.U16(0);
      }
      b.U16(0);
    });
  }

  // Rows go in blocks of 32: the block's ROW records, then its cells.
  void Cells() {
    int lastRow = 0;
    if (auto used = sheet_.UsedRange()) lastRow = used->lastRow;
    sheet_.ForEachRow([&](int row, const workbook::RowInfo&) { lastRow = std::max(lastRow, row); });
    lastRow = std::min(lastRow, workbook::kXlsLimits.rows);
    auto cell = [this](int row, int column, const CellView& view) { CellRecord(row - 1, column - 1, view); };
    for (int first = 1; first <= lastRow; first += kRowsPerBlock) {
      const int last = std::min(first + kRowsPerBlock - 1, lastRow);
      bool cells = false;
      for (int r = first; r <= last; ++r) {
        const std::optional<std::pair<int, int>> span = sheet_.ColumnSpan(r);
        const workbook::RowInfo* info = sheet_.FindRow(r);
        if (span || info) RowRecord(r, span, info);
        cells = cells || span;
      }
      if (cells) sheet_.ForEachViewIn({first, 1, last, workbook::kXlsLimits.columns}, cell);
    }
  }

  void RowRecord(int row, std::optional<std::pair<int, int>> span,
                 const workbook::RowInfo* info) {
    w_.Record(rec::kRow, [&](ByteWriter& b) {
      b.U16(uint16_t(row - 1));
      b.U16(uint16_t(span ? span->first - 1 : 0));
      b.U16(uint16_t(span ? span->second : 0));
      bool custom = info && info->customHeight;
      b.U16(info ? uint16_t(info->heightTwips & 0x7FFF) : sheet_.defaultRowHeightTwips);
      b.U16(0);
      b.U16(0);
      uint16_t flags = 0x0100;
      if (custom) flags |= 0x40;
      if (info && info->hidden) flags |= 0x20;
      if (info && info->style) flags |= 0x80;
      if (info) flags |= uint16_t(std::min<int>(info->outlineLevel, workbook::kMaxOutlineLevel));
      if (info && info->collapsed) flags |= 0x10;
      b.U16(flags);
      b.U16(info && info->style ? ctx_.XfOf(*info->style) : 0x0F);
    });
  }

  void CellRecord(int row, int column, const CellView& cell) {
    uint16_t xf = ctx_.XfOf(cell.style);
    uint8_t record[4 + 30];
    uint8_t* head = record + 4;  // the data: row, column, XF, then the value
    StoreU16(head, uint16_t(row));
    StoreU16(head + 2, uint16_t(column));
    StoreU16(head + 4, xf);
    auto put = [&](uint16_t type, size_t size) {
      StoreU16(record, type);
      StoreU16(record + 2, uint16_t(size));
      w_.Append({record, 4 + size});
    };
    switch (cell.kind) {
      case CellView::Kind::Blank:
        put(rec::kBlank, 6);
        break;
      case CellView::Kind::Number:
        if (!std::isfinite(cell.number)) {
          head[6] = 0x24;  // #NUM!: the format holds no infinities
          head[7] = 1;
          put(rec::kBoolErr, 8);
        } else if (auto rk = EncodeRk(cell.number)) {
          StoreU32(head + 6, *rk);
          put(rec::kRk, 10);
        } else {
          StoreF64(head + 6, cell.number);
          put(rec::kNumber, 14);
        }
        break;
      case CellView::Kind::Text:
        StoreU32(head + 6, ctx_.StringOf(*cell.text, cell.runs));
        put(rec::kLabelSst, 10);
        break;
      case CellView::Kind::Boolean:
        head[6] = cell.boolean;
        head[7] = 0;
        put(rec::kBoolErr, 8);
        break;
      case CellView::Kind::Error:
        head[6] = uint8_t(cell.error);
        head[7] = 1;
        put(rec::kBoolErr, 8);
        break;
      case CellView::Kind::Formula:
        FormulaRecord(head, row, column, *cell.formula);
        break;
    }
  }

  void FormulaRecord(const uint8_t* head, int row, int column, const Formula& f) {
    std::vector<uint8_t> tokens, constants;
    try {
      tokens = EncodeFormula(f.text, ctx_.links, FormulaUse::Cell, &constants);
    } catch (const RuntimeError& e) {
      throw RuntimeError(e.number(), "Sheet \"" + sheet_.name() + "\" cell " +
                                         workbook::ColumnName(column + 1) +
                                         std::to_string(row + 1) + ": " + e.description());
    }
    std::vector<uint8_t>& b = formulaBuf_;
    b.assign(head, head + 6);
    ByteWriter w(b);
    const std::string* text = nullptr;
    uint8_t value[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    // A result read from a file may have gone stale since: only a calculated one is saved.
    const workbook::FormulaResult* result =
        ctx_.results ? ctx_.results->Find(index_, row + 1, column + 1) : nullptr;
    if (const double* d = result ? std::get_if<double>(result) : nullptr; d && std::isfinite(*d)) {
      StoreF64(value, *d);
    } else if (const std::string* s = result ? std::get_if<std::string>(result) : nullptr) {
      value[0] = s->empty() ? 3 : 0;
      if (!s->empty()) text = s;
    } else if (const bool* t = result ? std::get_if<bool>(result) : nullptr) {
      value[0] = 1;
      value[2] = *t;
    } else if (const CellError* e = result ? std::get_if<CellError>(result) : nullptr) {
      value[0] = 2;
      value[2] = uint8_t(*e);
    } else {
      value[0] = 3;  // not calculated here: an empty text until the reader calculates
    }
    w.Bytes(value);
    w.U16(0x0001);  // fAlwaysCalc: the opening program calculates again, and its results win
    w.U32(0);
    w.U16(uint16_t(tokens.size()));
    w.Bytes(tokens);
    w.Bytes(constants);
    w_.Write(rec::kFormula, b);
    if (text) w_.Pieces(rec::kString, StringRecordPieces(*text));
  }

  // Pictures, then comments with their NOTE records.
  void Drawing() {
    std::vector<workbook::Picture> pictures;
    for (const workbook::Picture& p : sheet_.pictures)
      if (p.bytes && !p.bytes->empty() && p.anchor.firstRow >= 1 && p.anchor.lastRow <= workbook::kXlsLimits.rows &&
          p.anchor.firstColumn >= 1 && p.anchor.lastColumn <= workbook::kXlsLimits.columns)
        pictures.push_back(p);
    std::vector<workbook::Comment> comments;
    for (const workbook::Comment& c : sheet_.comments)
      if (c.row >= 1 && c.row <= workbook::kXlsLimits.rows && c.column >= 1 && c.column <= workbook::kXlsLimits.columns)
        comments.push_back(c);
    if (pictures.empty() && comments.empty()) return;
    if (pictures.size() + comments.size() > 0xFFFF)
      throw RuntimeError(ErrorNumber::kApplication,
                         "Cannot write the workbook: sheet \"" + sheet_.name() + "\" has more than 65535 "
                         "pictures and comments");
    std::vector<uint16_t> noteIds;
    for (const SheetDrawingPart& part : EncodeSheetDrawing(pictures, comments, ctx_.drawings, noteIds))
      w_.Write(part.type, part.data);
    for (size_t i = 0; i < comments.size(); ++i) w_.Write(rec::kNote, EncodeNote(comments[i], noteIds[i]));
  }

  void Window() {
    const workbook::SheetWindow& win = sheet_.window;
    bool active = int(index_) == ctx_.book->activeSheet;
    bool frozen = win.frozenRows || win.frozenColumns;
    uint16_t flags = 0x0020 | 0x0080;  // default header colour, outline symbols
    if (win.showGridlines) flags |= 0x0002;
    if (win.showHeadings) flags |= 0x0004;
    if (frozen) flags |= 0x0008 | 0x0100;
    if (win.showZeros) flags |= 0x0010;
    if (win.selected || active) flags |= 0x0200;
    if (active) flags |= 0x0400;
    w_.Record(rec::kWindow2, [&](ByteWriter& b) {
      b.U16(flags);
      b.U16(uint16_t(std::clamp(win.topRow, 1, workbook::kXlsLimits.rows) - 1));
      b.U16(uint16_t(std::clamp(win.leftColumn, 1, workbook::kXlsLimits.columns) - 1));
      b.U32(0x40);
      b.U16(0);
      b.U16(0);
      b.U32(0);
    });
    if (win.zoomPercent != 100 && win.zoomPercent >= 10 && win.zoomPercent <= 400)
      w_.Record(rec::kScl, [&](ByteWriter& b) {
        b.U16(win.zoomPercent);
        b.U16(100);
      });
    if (frozen)
      w_.Record(rec::kPane, [&](ByteWriter& b) {
        b.U16(win.frozenColumns);
        b.U16(win.frozenRows);
        b.U16(win.frozenRows);
        b.U16(win.frozenColumns);
        b.U8(win.frozenRows && win.frozenColumns ? 0 : (win.frozenRows ? 2 : 1));
        b.U8(0);
      });
  }

  void Merged() {
    const auto& areas = sheet_.mergedAreas;
    for (size_t at = 0; at < areas.size(); at += rec::kMaxMergedPerRecord) {
      size_t n = std::min(rec::kMaxMergedPerRecord, areas.size() - at);
      w_.Record(rec::kMergedCells, [&](ByteWriter& b) {
        b.U16(uint16_t(n));
        for (size_t i = at; i < at + n; ++i) {
          b.U16(uint16_t(areas[i].firstRow - 1));
          b.U16(uint16_t(areas[i].lastRow - 1));
          b.U16(uint16_t(areas[i].firstColumn - 1));
          b.U16(uint16_t(areas[i].lastColumn - 1));
        }
      });
    }
  }

  void Hyperlinks() {
    for (const workbook::Hyperlink& link : sheet_.hyperlinks) {
      const workbook::CellRange& a = link.area;
      if (a.firstRow < 1 || a.lastRow > workbook::kXlsLimits.rows || a.firstColumn < 1 ||
          a.lastColumn > workbook::kXlsLimits.columns || a.lastRow < a.firstRow || a.lastColumn < a.firstColumn)
        continue;
      if (link.target.empty() && link.location.empty()) continue;
      w_.Write(rec::kHLink, EncodeHyperlink(link));
      if (!link.tooltip.empty()) w_.Write(rec::kHLinkTooltip, EncodeHyperlinkTooltip(link));
    }
  }

  void ConditionalFormats() {
    for (const workbook::ConditionalFormat& f : sheet_.conditionalFormats) {
      try {
        for (const auto& [type, body] : EncodeConditionalFormat(f, ctx_.links)) w_.Write(type, body);
      } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), "Sheet \"" + sheet_.name() + "\": " + e.description());
      }
    }
  }

  void Validations() {
    std::vector<std::vector<uint8_t>> records;
    for (const workbook::DataValidation& v : sheet_.validations) {
      try {
        for (auto& r : EncodeValidation(v, ctx_.links)) records.push_back(std::move(r));
      } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), "Sheet \"" + sheet_.name() + "\": " + e.description());
      }
    }
    if (records.empty()) return;
    w_.Write(rec::kDVal, EncodeValidationHeader(records.size()));
    for (const auto& r : records) w_.Write(rec::kDv, r);
  }

  WriteContext& ctx_;
  const workbook::Worksheet& sheet_;
  size_t index_;
  RecordWriter w_;
  std::vector<uint8_t> formulaBuf_;
};

}  // namespace

void WriteSheet(WriteContext& ctx, size_t index, std::vector<uint8_t>& out) {
  SheetWriter(ctx, index, out).Run();
}

}  // namespace kq::xls
