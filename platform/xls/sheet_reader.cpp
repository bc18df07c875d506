/*
 * Fills one worksheet from its part of the BIFF stream. A loop passes the records between BOF and
 * EOF to one dispatcher, which stores cells, row and column sizes and page settings as they come.
 * What depends on later records waits in members: formulas that point to shared tokens, a
 * conditional format whose rules are still arriving, and drawing bytes, objects and notes. These
 * are settled after EOF. A bad rule, note, link or formula is reported as dropped and reading goes
 * on; other format errors end the read with the sheet's name in the message.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/reference_edit.h"
#include "platform/xls/auto_filter_records.h"
#include "platform/xls/biff_string.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/drawing_records.h"
#include "platform/xls/error_codes.h"
#include "platform/xls/format_error.h"
#include "platform/xls/formula_decoder.h"
#include "platform/xls/hyperlink_records.h"
#include "platform/xls/validation_records.h"
#include "platform/xls/conditional_format_records.h"
#include "platform/basic/runtime_error.h"
#include "platform/xls/read_context.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_reader.h"
#include "platform/xls/rk_number.h"
#include "platform/xls/shared_strings.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::xls {
namespace {

using workbook::Cell;
using workbook::CellError;
using workbook::CellValue;
using workbook::Formula;

// Takes the zero-based row and column of a record. The workbook counts from 1, so both go up by
// one here, as they do at each SetCell.
std::string CellName(int row, int column) {
  return workbook::ColumnName(column + 1) + std::to_string(row + 1);
}

std::string FormulaText(const std::string& decoded) {
  std::string text;
  text.reserve(decoded.size() + 1);
  text.push_back('=');
  text.append(decoded);
  return text;
}

// An unknown code becomes #N/A, so the enum never holds a value outside the known codes.
CellError ToCellError(uint8_t code) {
  return IsKnownErrorCode(code) ? CellError(code) : CellError::NA;
}

// A formula that refers to a shared or array formula's tokens (tExp).
struct PendingFormula {
  int row, column;
  // The cell named in the tExp token, zero-based: normally the top left of the shared range, which
  // is how FindShared looks it up first.
  int masterRow, masterColumn;
  workbook::StyleId style;
  decltype(Formula::cached) cached;
};

// One SHRFMLA or ARRAY record. The bounds are zero-based and inclusive. The tokens are decoded
// anew for each cell that uses them, because relative references depend on that cell.
struct SharedFormula {
  int firstRow, lastRow, firstColumn, lastColumn;
  std::vector<uint8_t> tokens, extra;
  bool array;
};

// Holds the state of a single Run: pending formulas, objects and flags are gathered during the
// walk and not cleared at its end, so each sheet needs a reader of its own.
class SheetReader {
 public:
  SheetReader(ReadContext& ctx, workbook::Worksheet& sheet) : ctx_(ctx), sheet_(sheet) {}

  // `offset` must be that of the sheet's BOF. Returns the position reached after the sheet's EOF
  // record.
  size_t Run(std::span<const uint8_t> stream, size_t offset) {
    RecordReader reader(stream);
    reader.Seek(offset);
    Record r;
    if (!reader.Next(r) || r.type != rec::kBof)
      throw FormatError("sheet \"" + sheet_.name() + "\" does not start with a BOF record at offset " +
                        std::to_string(offset));
    // Without its EOF a sheet has lost an unknown part of its cells: refused.
    bool ended = false;
    while (reader.Next(r)) {
      if (r.type == rec::kEof) {
        ended = true;
        break;
      }
      if (r.type == rec::kBof) {  // an embedded chart: skip its substream
        Drop("charts");
        // Starts at 1 for the BOF just read and returns to 0 at its matching EOF, so a chart's EOF
        // is not taken for the sheet's. If the stream ends inside the chart, `ended` stays false
        // and the sheet is refused below.
        int depth = 1;
        while (depth > 0 && reader.Next(r)) {
          if (r.type == rec::kBof) ++depth;
          if (r.type == rec::kEof) --depth;
        }
        continue;
      }
      ByteReader in(r.data, "record " + HexWord(r.type) + " at offset " + std::to_string(r.offset),
                    r.offset + 4);
      try {
        Handle(r, in);
      } catch (const FormatError& e) {
        throw FormatError("sheet \"" + sheet_.name() + "\": " + e.what());
      }
    }
    if (!ended)
      throw FormatError("sheet \"" + sheet_.name() + "\" ends at offset " +
                        std::to_string(reader.position()) +
                        " without its end record (EOF): the file is cut short or damaged");
    // Closes a conditional format whose header promised more rules than came. The drawing and the
    // pending formulas also have to wait for the whole sheet: notes and the filter decide what an
    // object becomes, and a shared formula may follow the cells that use it.
    FinishConditionalFormat();
    FinishDrawing();
    ResolvePending();
    for (auto* breaks : {&sheet_.rowBreaks, &sheet_.columnBreaks}) {  // a break given twice is one
      std::sort(breaks->begin(), breaks->end());
      breaks->erase(std::unique(breaks->begin(), breaks->end()), breaks->end());
    }
    if (fitToPage_) sheet_.pageSetup.fitToPage = true;
    return reader.position();
  }

 private:
  void Drop(const std::string& what) { ctx_.Drop("sheet \"" + sheet_.name() + "\": " + what); }

  void PutText(int row, int column, const std::string& text, const std::vector<FileRun>& runs,
               uint16_t xf) {
    // Text without runs takes the plain path. With runs, the cell's own font goes along to RunsOf,
    // so the style has to be looked up before the cell is built.
    if (runs.empty()) return Put(row, column, text, xf);
    if (row < 0 || row >= workbook::kXlsLimits.rows || column < 0 || column >= workbook::kXlsLimits.columns)
      return;
    workbook::StyleId style = ctx_.StyleOfXf(xf);
    sheet_.SetCell(row + 1, column + 1,
                   Cell{text, style, ctx_.RunsOf(text, runs, ctx_.book->styles.Get(style).font)});
  }

  // Takes zero-based positions. A cell outside the sheet limits is skipped silently, before its
  // style is looked up.
  void Put(int row, int column, CellValue value, uint16_t xf) {
    if (row < 0 || row >= workbook::kXlsLimits.rows || column < 0 || column >= workbook::kXlsLimits.columns)
      return;
    workbook::StyleId style = ctx_.StyleOfXf(xf);
    // An empty cell in the default style carries no information and is not stored; an empty cell
    // with a style of its own is.
    if (std::holds_alternative<std::monostate>(value) && style == 0) return;
    sheet_.SetCell(row + 1, column + 1, Cell{std::move(value), style});
  }

  decltype(Formula::cached) CachedResult(std::span<const uint8_t> v, bool& stringFollows) {
    stringFollows = false;
    // The 8 bytes are a double unless the last two are FF FF, which as the top bits of a
    // little-endian double would be a NaN. Then byte 0 gives the kind and byte 2 the value: 01 00
    // 01 00 00 00 FF FF is TRUE. Kind 0 has its text in a STRING record to come, while kind 3 is a
    // text known to be empty.
    if (v[6] == 0xFF && v[7] == 0xFF) {
      switch (v[0]) {
        case 0: stringFollows = true; return std::string();
        case 1: return bool(v[2]);
        case 2: return ToCellError(v[2]);
        case 3: return std::string();
        default: return std::monostate{};
      }
    }
    return LoadF64(v.data());
  }

  void Handle(const Record& r, ByteReader& in) {
    // A STRING belongs to the FORMULA just before it, with at most a SHRFMLA, ARRAY or
    // TABLE between them.
    if (r.type != rec::kString && r.type != rec::kShrFmla && r.type != rec::kArray &&
        r.type != rec::kTable) {
      // With both cleared, a STRING that follows some other record finds no formula and its text
      // is ignored. A FORMULA record passes through here as well, then sets them again if it
      // expects a text.
      stringFor_.reset();
      pendingString_ = -1;
    }
    switch (r.type) {
      case rec::kLabelSst: {
        // The declarators are evaluated one after the other, so the reads follow the order of the
        // fields in the record. Passing the same calls as function arguments would not guarantee
        // that.
        uint16_t row = in.U16(), col = in.U16(), xf = in.U16();
        uint32_t index = in.U32();
        if (index >= ctx_.sst.size())
          throw FormatError("cell " + CellName(row, col) + " refers to shared string " +
                            std::to_string(index) + " of " + std::to_string(ctx_.sst.size()));
        PutText(row, col, ctx_.sst[index].text, ctx_.sst[index].runs, xf);
        break;
      }
      case rec::kLabel:
      case rec::kRString: {
        uint16_t row = in.U16(), col = in.U16(), xf = in.U16();
        std::string text = ReadBiffString(in);
        std::vector<FileRun> runs;
        if (r.type == rec::kRString && in.remaining() >= 2) {
          // The run count, then each run's first character and font.
          for (uint16_t k = in.U16(); k > 0 && in.remaining() >= 4; --k) {
            const uint16_t first = in.U16();
            runs.push_back({first, in.U16()});
          }
        }
        PutText(row, col, text, runs, xf);
        break;
      }
      case rec::kNumber: {
        uint16_t row = in.U16(), col = in.U16(), xf = in.U16();
        Put(row, col, in.F64(), xf);
        break;
      }
      case rec::kRk: {
        uint16_t row = in.U16(), col = in.U16(), xf = in.U16();
        // For example 0x0000C0E7 has both flag bits set: shifted right by 2 it is 12345, and
        // divided by 100 the cell gets 123.45.
        Put(row, col, DecodeRk(in.U32()), xf);
        break;
      }
      case rec::kMulRk: {
        uint16_t row = in.U16(), col = in.U16();
        // After the row and first column come 6 bytes per cell (format and RK), then the last
        // column in 2 bytes, which is left out here. Three cells leave 20 bytes: (20 - 2) / 6 = 3.
        size_t count = (in.remaining() - 2) / 6;
        for (size_t i = 0; i < count; ++i) {
          uint16_t xf = in.U16();
          Put(row, int(col + i), DecodeRk(in.U32()), xf);
        }
        break;
      }
      case rec::kBlank: {
        uint16_t row = in.U16(), col = in.U16(), xf = in.U16();
        Put(row, col, std::monostate{}, xf);
        break;
      }
      case rec::kMulBlank: {
        uint16_t row = in.U16(), col = in.U16();
        // As for MULRK but with the format alone, 2 bytes per cell: four blanks leave 10 bytes,
        // (10 - 2) / 2 = 4.
        size_t count = (in.remaining() - 2) / 2;
        for (size_t i = 0; i < count; ++i) Put(row, int(col + i), std::monostate{}, in.U16());
        break;
      }
      case rec::kBoolErr: {
        uint16_t row = in.U16(), col = in.U16(), xf = in.U16();
        uint8_t value = in.U8();
        bool isError = in.U8();
        if (isError) Put(row, col, ToCellError(value), xf);
        else Put(row, col, bool(value), xf);
        break;
      }
      case rec::kFormula: return ReadFormula(in);
      case rec::kString: {
        std::string text = ReadStringRecord(r);
        if (stringFor_) {
          auto [row, col] = *stringFor_;
          stringFor_.reset();
          // A tExp formula is not in the sheet yet, so its text goes into the pending entry and
          // reaches the cell through ResolvePending.
          if (pendingString_ >= 0) {
            pending_[pendingString_].cached = text;
            pendingString_ = -1;
          } else if (const Cell* c = sheet_.FindCell(row + 1, col + 1)) {
            Cell copy = *c;
            // The cell holds a formula when decoding worked; otherwise ReadFormula stored the bare
            // cached value, an empty text so far, and the text itself becomes the value.
            if (auto* f = std::get_if<Formula>(&copy.value)) f->cached = text;
            else copy.value = text;
            sheet_.SetCell(row + 1, col + 1, std::move(copy));
          }
        }
        break;
      }
      case rec::kShrFmla:
      case rec::kArray: {
        SharedFormula s;
        s.firstRow = in.U16();
        s.lastRow = in.U16();
        s.firstColumn = in.U8();
        s.lastColumn = in.U8();
        s.array = r.type == rec::kArray;
        // The bytes between the range and the token length are not used; there are 6 in an ARRAY
        // and 2 in a SHRFMLA.
        if (s.array) in.Skip(6);
        else in.Skip(2);
        uint16_t cce = in.U16();
        auto tokens = in.Bytes(cce);
        // Copied, because the next read refills the record while these tokens are needed until
        // ResolvePending.
        s.tokens.assign(tokens.begin(), tokens.end());
        auto extra = in.Bytes(in.remaining());
        s.extra.assign(extra.begin(), extra.end());
        shared_.push_back(std::move(s));
        break;
      }
      case rec::kTable: Drop("data tables (kept as their values)"); break;
      case rec::kRow: {
        uint16_t row = in.U16();
        in.Skip(4);
        uint16_t height = in.U16();
        in.Skip(4);
        uint16_t flags = in.U16();
        uint16_t xf = in.U16() & 0x0FFF;
        // For example flags 0x0061 mean outline level 1, hidden (0x20) and a height set by hand
        // (0x40). The format index counts only when 0x80 is set.
        bool custom = flags & 0x40, hidden = flags & 0x20, formatted = flags & 0x80;
        uint8_t level = flags & 0x07;
        bool collapsed = flags & 0x10;
        // Writers store the fitted height of rows nobody sized, without the custom flag.
        if (!custom && !hidden && !formatted && !level && !collapsed &&
            (height & 0x7FFF) == sheet_.defaultRowHeightTwips)
          break;
        // Reached when the row differs from a default one. The comparison above uses the default
        // height known so far, so it depends on DEFAULTROWHEIGHT coming before the rows.
        workbook::RowInfo& info = sheet_.MutableRow(row + 1);
        info.heightTwips = height & 0x7FFF;
        info.customHeight = custom;
        info.hidden = hidden;
        info.outlineLevel = level;
        info.collapsed = collapsed;
        if (formatted) info.style = ctx_.StyleOfXf(xf);
        break;
      }
      case rec::kColInfo: {
        uint16_t first = in.U16(), last = in.U16(), width = in.U16(), xf = in.U16();
        uint16_t flags = in.U16();
        workbook::StyleId style = ctx_.StyleOfXf(xf);
        // `last` is inclusive and may lie past the sheet, so the limit ends the loop as well.
        // Flags 0x1203, for example, give hidden, custom width, outline level 2 and collapsed to
        // each column in the span.
        for (int c = first; c <= last && c < workbook::kXlsLimits.columns; ++c) {
          workbook::ColumnInfo& info = sheet_.MutableColumn(c + 1);
          info.width256 = width;
          info.customWidth = flags & 0x02;
          info.hidden = flags & 0x01;
          info.outlineLevel = uint8_t((flags >> 8) & 0x07);
          info.collapsed = flags & 0x1000;
          if (style != 0) info.style = style;
        }
        break;
      }
      case rec::kDefColWidth: sheet_.defaultColumnWidth = in.U16(); break;
      case rec::kDefaultRowHeight: {
        in.Skip(2);
        sheet_.defaultRowHeightTwips = in.U16();
        break;
      }
      case rec::kMergedCells: {
        uint16_t count = in.U16();
        for (uint16_t i = 0; i < count; ++i) {
          workbook::CellRange m;
          m.firstRow = in.U16() + 1;
          m.lastRow = in.U16() + 1;
          m.firstColumn = in.U16() + 1;
          m.lastColumn = in.U16() + 1;
          // An inverted area, or one that reaches past the last column, is skipped without a
          // report; the loop has already consumed its 8 bytes, so the next area is read correctly.
          if (m.lastRow < m.firstRow || m.lastColumn < m.firstColumn ||
              m.lastColumn > workbook::kXlsLimits.columns)
            continue;
          sheet_.mergedAreas.push_back(m);
        }
        break;
      }
      case rec::kHorizontalPageBreaks:
      case rec::kVerticalPageBreaks: {
        uint16_t count = in.U16();
        auto& breaks = r.type == rec::kHorizontalPageBreaks ? sheet_.rowBreaks : sheet_.columnBreaks;
        for (uint16_t i = 0; i < count; ++i) {
          // The 4 bytes after each position are not kept. Order and duplicates do not matter here,
          // since Run sorts both lists and removes repeats.
          breaks.push_back(in.U16() + 1);
          in.Skip(4);
        }
        break;
      }
      case rec::kSetup: return ReadSetup(in);
      case rec::kLeftMargin: sheet_.pageSetup.leftMargin = in.F64(); break;
      case rec::kRightMargin: sheet_.pageSetup.rightMargin = in.F64(); break;
      case rec::kTopMargin: sheet_.pageSetup.topMargin = in.F64(); break;
      case rec::kBottomMargin: sheet_.pageSetup.bottomMargin = in.F64(); break;
      case rec::kHeader:
        if (!r.data.empty()) sheet_.pageSetup.header = ReadBiffString(in);
        break;
      case rec::kFooter:
        if (!r.data.empty()) sheet_.pageSetup.footer = ReadBiffString(in);
        break;
      case rec::kHCenter: sheet_.pageSetup.centreHorizontally = in.U16() != 0; break;
      case rec::kVCenter: sheet_.pageSetup.centreVertically = in.U16() != 0; break;
      case rec::kPrintGridlines: sheet_.pageSetup.printGridlines = in.U16() != 0; break;
      case rec::kPrintHeaders: sheet_.pageSetup.printHeadings = in.U16() != 0; break;
      case rec::kWsBool: {
        uint16_t flags = in.U16();
        fitToPage_ = flags & 0x0100;
        sheet_.outline.summaryRowsBelow = flags & 0x0040;
        sheet_.outline.summaryColumnsRight = flags & 0x0080;
        sheet_.outline.showSymbols = flags & 0x0400;
        break;
      }
      case rec::kWindow2: {
        uint16_t flags = in.U16();
        workbook::SheetWindow& w = sheet_.window;
        w.showGridlines = flags & 0x0002;
        w.showHeadings = flags & 0x0004;
        w.showZeros = flags & 0x0010;
        w.selected = flags & 0x0200;
        frozen_ = flags & 0x0008;
        w.topRow = in.U16() + 1;
        w.leftColumn = in.U16() + 1;
        break;
      }
      case rec::kScl: {
        uint16_t num = in.U16(), den = in.U16();
        // The zoom is stored as a fraction: 3 / 4 gives 75 and 2 / 3 rounds to 67. A zero
        // denominator leaves the zoom as it was.
        if (den) sheet_.window.zoomPercent = uint16_t(std::lround(100.0 * num / den));
        break;
      }
      case rec::kPane: {
        uint16_t x = in.U16(), y = in.U16();
        // The two numbers count columns and rows only when the panes are frozen; for a plain split
        // they are distances, and the split is not kept. The flag comes from WINDOW2, which must
        // be read first.
        if (frozen_) {
          sheet_.window.frozenColumns = x;
          sheet_.window.frozenRows = y;
        }
        break;
      }
      // MSODRAWING alone may be an empty container Excel leaves behind; each drawn thing
      // has an OBJ record that says what it is.
      case rec::kMsoDrawing: drawing_.insert(drawing_.end(), r.data.begin(), r.data.end()); break;
      case rec::kObj:
        // Added even when the header cannot be read, because FinishDrawing pairs objects with
        // shapes by position and a gap would shift all later pairs.
        objects_.push_back({ReadObjectHeader(r.data), ObjectKind(r.data), std::nullopt});
        // Some writers go on with the next shape's drawing in CONTINUE records after an OBJ.
        if (!r.continueStarts.empty())
          drawing_.insert(drawing_.end(), r.data.begin() + std::ptrdiff_t(r.continueStarts[0]), r.data.end());
        break;
      case rec::kTxo:
        // The text belongs to the latest OBJ; a TXO before any object is ignored.
        if (!objects_.empty()) objects_.back().text = ReadTextObject(r);
        break;
      case rec::kNote:
        try {
          notes_.push_back(ReadNote(in));
        } catch (const FormatError& e) {
          Drop(std::string("a comment (") + e.what() + ")");
        }
        break;
      // Starts with a zero range and no columns. Its presence lets the AUTOFILTER records that
      // follow add their criteria, and makes FinishDrawing pass over drop-down objects.
      case rec::kAutoFilterInfo: sheet_.autoFilter = workbook::AutoFilter{{0, 0, 0, 0}, {}}; break;
      case rec::kAutoFilter:
        if (!sheet_.autoFilter) break;
        try {
          sheet_.autoFilter->columns.push_back(ReadFilterColumn(in));
        } catch (const FormatError& e) {
          Drop(std::string("a filter criterion (") + e.what() + ")");
        }
        break;
      case rec::kDv:  // DVAL alone holds no rule
        try {
          sheet_.validations.push_back(ReadValidation(in, ctx_.links));
          // The rule is tried out once it is in the list and taken out again if it cannot be
          // written, with the reason reported.
          if (auto why = RuleUnwritable(sheet_.validations.back())) {
            sheet_.validations.pop_back();
            Drop("a data validation (" + *why + ")");
          }
        } catch (const FormatError& e) {
          Drop(std::string("a data validation (") + e.what() + ")");
        }
        break;
      case rec::kCondFmt:
        // Stores the previous format if its rules fell short of its count. It also leaves condFmt_
        // empty, so if this header fails to parse, the CF records after it are skipped and not
        // added to the older format.
        FinishConditionalFormat();
        try {
          size_t rules = 0;
          condFmt_ = ReadConditionalFormatHeader(in, rules);
          condFmtRules_ = rules;
          if (rules == 0) condFmt_.reset();
        } catch (const FormatError& e) {
          Drop(std::string("a conditional format (") + e.what() + ")");
        }
        break;
      case rec::kCf:
        if (!condFmt_) break;  // its CONDFMT was dropped
        try {
          condFmt_->rules.push_back(ReadConditionalRule(in, *condFmt_, ctx_.links));
        } catch (const FormatError& e) {
          Drop(std::string("a conditional format's rule (") + e.what() + ")");
        }
        // Counts CF records read, including a rule that was just dropped; otherwise one bad rule
        // would keep the format open. The count is above 0 whenever condFmt_ is set.
        if (--condFmtRules_ == 0) FinishConditionalFormat();
        break;
      case rec::kCondFmt12:
      case rec::kCf12: Drop("conditional formats of Excel 2007 and later"); break;
      case rec::kHLink:
        try {
          sheet_.hyperlinks.push_back(ReadHyperlink(in));
        } catch (const FormatError& e) {
          Drop(std::string("a hyperlink (") + e.what() + ")");
        }
        break;
      case rec::kHLinkTooltip:
        if (!sheet_.hyperlinks.empty()) sheet_.hyperlinks.back().tooltip = ReadHyperlinkTooltip(in);
        break;
      case rec::kProtect: sheet_.protection.enabled = in.U16() != 0; break;
      case rec::kObjProtect: sheet_.protection.objects = in.U16() != 0; break;
      case rec::kScenProtect: sheet_.protection.scenarios = in.U16() != 0; break;
      case rec::kPassword: sheet_.protection.passwordHash = in.U16(); break;
      default: break;
    }
  }

  // Why a rule read from the file could not be written back; nullopt when it can.
  template <class Rule>
  std::optional<std::string> RuleUnwritable(const Rule& rule) const {
    // Runs the real encoder for the rule and discards its output, so the test and the writer
    // cannot disagree. Only a RuntimeError counts as a refusal; its description becomes the
    // reason.
    try {
      Encode(rule, ctx_.writingLinks);
    } catch (const RuntimeError& e) {
      return e.description();
    }
    return std::nullopt;
  }
  static void Encode(const workbook::DataValidation& v, const FormulaLinks& links) { EncodeValidation(v, links); }
  static void Encode(const workbook::ConditionalFormat& f, const FormulaLinks& links) {
    EncodeConditionalFormat(f, links);
  }

  // The conditional format being read, kept once its rules are in.
  void FinishConditionalFormat() {
    // Called by the last rule, by the next CONDFMT and at the end of the sheet, so it often finds
    // nothing open and returns.
    if (!condFmt_) return;
    // Sorting the areas can call for the rules' relative references to move: the callback shifts
    // both formulas by the given rows and columns. A formula that cannot be shifted keeps its
    // text.
    SortRanges(condFmt_->areas, [&](int rows, int columns) {
      for (workbook::ConditionalRule& rule : condFmt_->rules)
        for (std::string* f : {&rule.formula1, &rule.formula2})
          if (!f->empty()) *f = workbook::OffsetFormula(*f, rows, columns, workbook::kXlsLimits).value_or(*f);
    });
    // When each of its rules was dropped, those drops are already reported and the empty format
    // goes without another message.
    if (!condFmt_->rules.empty()) {
      if (auto why = RuleUnwritable(*condFmt_))
        Drop("a conditional format (" + *why + ")");
      else
        sheet_.conditionalFormats.push_back(std::move(*condFmt_));
    }
    condFmt_.reset();
  }

  static constexpr const char* kDropDowns = "drop-down controls (such as filter buttons)";

  // The sheet's drawn objects, each shape of the drawing with its OBJ in order: pictures and
  // comments are kept, filter buttons come again from the filter, the rest is listed.
  void FinishDrawing() {
    std::vector<DrawnShape> shapes;
    try {
      shapes = ReadDrawing(drawing_);
    } catch (const FormatError& e) {
      // An unreadable drawing costs all the sheet's objects, comments included, and is reported
      // once. Without any OBJ record nothing drawn was lost, so nothing is said.
      if (!objects_.empty()) Drop(std::string("drawings (") + e.what() + ")");
      return;
    }
    for (size_t i = 0; i < objects_.size(); ++i) {
      const DrawnObject& o = objects_[i];
      // Object i goes with shape i. There may be fewer shapes than objects; a picture or comment
      // without its shape has no anchor and falls through to the dropped list.
      const DrawnShape* shape = i < shapes.size() ? &shapes[i] : nullptr;
      const uint16_t type = o.header ? o.header->type : 0;
      // Only a sheet with a filter may pass over its drop-downs in silence; on other sheets they
      // are controls that get lost and are listed.
      if (type == 0x14 && sheet_.autoFilter) continue;
      if (type == 0x08 && shape && !shape->grouped) {
        // Blip numbers start at 1 and 0 means none, so blip 1 is blips[0]. An entry without bytes
        // counts as a picture that cannot be kept.
        if (shape->blip >= 1 && shape->blip <= ctx_.blips.size() && ctx_.blips[shape->blip - 1].bytes) {
          const StoredBlip& blip = ctx_.blips[shape->blip - 1];
          workbook::Picture p;
          p.anchor = shape->anchor;
          p.format = blip.format;
          p.bytes = blip.bytes;
          sheet_.pictures.push_back(std::move(p));
        } else {
          Drop("pictures other than PNG, JPEG and bitmaps");
        }
        continue;
      }
      if (type == 0x19 && shape) {
        // A comment comes in three parts: the NOTE has cell, author and visibility, the TXO the
        // text and the shape the box. The object id joins them. The type test above ensures that
        // the header is set.
        auto note = std::find_if(notes_.begin(), notes_.end(),
                                 [&](const NoteRecord& n) { return n.objectId == o.header->id; });
        if (note == notes_.end() || note->row >= workbook::kXlsLimits.rows || note->column >= workbook::kXlsLimits.columns) {
          Drop("comments without their cell");
          continue;
        }
        workbook::Comment c;
        c.row = note->row + 1;
        c.column = note->column + 1;
        c.author = note->author;
        c.text = o.text.value_or("");
        c.visible = note->shown;
        c.box = shape->anchor;
        sheet_.comments.push_back(std::move(c));
        continue;
      }
      Drop(o.kind);
    }
  }

  // The kind of an OBJ record, from its first sub-record (ftCmo: type 0x15, object type).
  static std::string ObjectKind(const std::vector<uint8_t>& data) {
    // The first sub-record has its type at byte 0, its size at 2 and the object type at 4, hence
    // the 6 bytes: 15 00 12 00 08 00 is a picture.
    if (data.size() < 6 || LoadU16(&data[0]) != 0x15) return "drawings";
    switch (LoadU16(&data[4])) {
      case 0x05: return "charts";
      case 0x08: return "pictures";
      case 0x19: return "comments";
      case 0x14: return kDropDowns;
      case 0x07: case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x10: case 0x11: case 0x12:
      case 0x13: return "form controls";
      default: return "drawings";
    }
  }

  void ReadSetup(ByteReader& in) {
    workbook::PageSetup& p = sheet_.pageSetup;
    uint16_t paper = in.U16(), scale = in.U16(), start = in.U16(), fitW = in.U16(), fitH = in.U16();
    uint16_t flags = in.U16();
    uint16_t hres = in.U16(), vres = in.U16();
    double header = in.F64(), footer = in.F64();
    uint16_t copies = in.U16();
    bool notInitialised = flags & 0x0004;
    // With flag 0x0004 the printer's fields hold nothing usable, so paper, scale, resolution,
    // copies and orientation keep the sheet's defaults. They are still read above, because the
    // margins come after them.
    if (!notInitialised) {
      p.paperSize = paper;
      p.scale = scale;
      p.horizontalDpi = hres;
      p.verticalDpi = vres;
      p.copies = copies;
      // Bit 0x0002 means portrait, so landscape is its inverse; 0x0040 says the orientation was
      // never set, and the default stays.
      if (!(flags & 0x0040)) p.landscape = !(flags & 0x0002);
    }
    p.firstPageNumber = start;
    p.fitWidth = fitW;
    p.fitHeight = fitH;
    p.leftToRight = flags & 0x0001;
    p.blackAndWhite = flags & 0x0008;
    p.draft = flags & 0x0010;
    p.useFirstPageNumber = flags & 0x0080;
    p.headerMargin = header;
    p.footerMargin = footer;
  }

  void ReadFormula(ByteReader& in) {
    uint16_t row = in.U16(), col = in.U16(), xf = in.U16();
    auto value = in.Bytes(8);
    in.Skip(2 + 4);
    uint16_t cce = in.U16();
    auto tokens = in.Bytes(cce);
    auto extra = in.Bytes(in.remaining());
    bool stringFollows = false;
    auto cached = CachedResult(value, stringFollows);
    if (stringFollows) stringFor_ = std::pair<int, int>(row, col);
    // A lone tExp token: 0x01, then the master's row and column. 01 04 00 02 00 points to row 4,
    // column 2, counted from 0. The real tokens are in a SHRFMLA or ARRAY record that may not have
    // been read yet.
    if (cce == 5 && tokens[0] == 0x01) {
      PendingFormula p{row, col, LoadU16(&tokens[1]), LoadU16(&tokens[3]), ctx_.StyleOfXf(xf), cached};
      // Taken before the push, so it is the index of this entry. An index stays valid when the
      // vector grows, which a pointer would not.
      if (stringFollows) pendingString_ = int(pending_.size());
      pending_.push_back(std::move(p));
      return;
    }
    try {
      // Text that decodes but cannot be written makes Writable throw as well, so both cases end in
      // the handler below and the cell keeps its cached result.
      Put(row, col, Formula{Writable(DecodeFormula(tokens, extra, ctx_.links, row, col)), cached}, xf);
    } catch (const FormatError& e) {
      Drop("formula in " + CellName(row, col) + " kept as its value (" + e.what() + ")");
      Put(row, col, CachedAsValue(cached), xf);
    }
  }

  // "=" and the decoded text, when the writer can write it back.
  std::string Writable(const std::string& decoded) const {
    std::string text = FormulaText(decoded);
    if (auto why = ctx_.Unwritable(text)) throw FormatError(*why);
    return text;
  }

  static CellValue CachedAsValue(const decltype(Formula::cached)& cached) {
    return std::visit([](const auto& v) -> CellValue { return v; }, cached);
  }

  // Row in the upper 16 bits, column in the lower: row 4, column 2 is 0x00040002. Rows must stay
  // below 65536, as those from 16-bit fields do.
  static uint32_t Key(int row, int column) { return (uint32_t(row) << 16) | uint32_t(column & 0xFFFF); }

  // The shared or array formula whose range starts at (row, column), or, failing that, one
  // whose range holds it. The second search looks at the ranges that start in each column
  // left of it, so it costs at most 256 binary searches.
  const SharedFormula* FindShared(const PendingFormula& p,
                                  const std::unordered_map<uint32_t, size_t>& byMaster,
                                  const std::vector<std::vector<size_t>>& byColumn) const {
    if (auto it = byMaster.find(Key(p.masterRow, p.masterColumn)); it != byMaster.end())
      return &shared_[it->second];
    // Starts at the cell's column, or at 255 for a cell further right, since a range that starts
    // right of the cell cannot hold it.
    for (int column = std::min<int>(p.column, int(byColumn.size()) - 1); column >= 0; --column) {
      const std::vector<size_t>& starts = byColumn[column];  // by first row
      // Finds the first range that starts below the cell; the one before it is the nearest start
      // at or above. With first rows 0, 10 and 20 and a cell in row 12, that is the range at 10,
      // and only it is tested in this column.
      auto it = std::upper_bound(starts.begin(), starts.end(), p.row,
                                 [&](int row, size_t i) { return row < shared_[i].firstRow; });
      if (it == starts.begin()) continue;
      const SharedFormula& s = shared_[*std::prev(it)];
      if (p.row <= s.lastRow && p.column <= s.lastColumn) return &s;
    }
    return nullptr;
  }

  void ResolvePending() {
    // Indexes built once: reading stays linear in the number of formulas.
    std::unordered_map<uint32_t, size_t> byMaster;
    // 256 lists are enough, because the record stores a range's columns in single bytes.
    std::vector<std::vector<size_t>> byColumn(256);
    for (size_t i = 0; i < shared_.size(); ++i) {
      // If two formulas start at the same cell, the one read last wins. The stable sort below
      // keeps reading order among equal first rows, so the search by range prefers the later one
      // too.
      byMaster.insert_or_assign(Key(shared_[i].firstRow, shared_[i].firstColumn), i);
      byColumn[shared_[i].firstColumn].push_back(i);
    }
    for (std::vector<size_t>& starts : byColumn)
      std::stable_sort(starts.begin(), starts.end(),
                       [&](size_t a, size_t b) { return shared_[a].firstRow < shared_[b].firstRow; });
    for (PendingFormula& p : pending_) {
      const SharedFormula* found = FindShared(p, byMaster, byColumn);
      // The cached result is the fallback: it is replaced only when decoding and the writing check
      // both succeed, so each failure below leaves the cell with its last value.
      CellValue value = CachedAsValue(p.cached);
      if (!found) {
        Drop("formula in " + CellName(p.row, p.column) + " kept as its value (its shared formula is missing)");
      } else if (found->array) {
        Drop("array formulas (kept as their values)");
      } else {
        try {
          // The shared tokens are decoded for this cell's own position, so a relative reference in
          // them comes out different in each cell of the range.
          value = Formula{Writable(DecodeFormula(found->tokens, found->extra, ctx_.links, p.row, p.column)),
                          p.cached};
        } catch (const FormatError& e) {
          Drop("formula in " + CellName(p.row, p.column) + " kept as its value (" + e.what() + ")");
        }
      }
      if (p.row < workbook::kXlsLimits.rows && p.column < workbook::kXlsLimits.columns)
        sheet_.SetCell(p.row + 1, p.column + 1, Cell{std::move(value), p.style});
    }
  }

  ReadContext& ctx_;
  workbook::Worksheet& sheet_;
  std::vector<PendingFormula> pending_;
  std::vector<SharedFormula> shared_;
  std::optional<std::pair<int, int>> stringFor_;  // the formula a STRING record belongs to
  // Index in pending_ of the formula waiting for its STRING, or -1. It is set only together with
  // stringFor_.
  int pendingString_ = -1;
  struct DrawnObject {
    std::optional<ObjectHeader> header;
    std::string kind;                 // what it is, as the dropped list names it
    std::optional<std::string> text;  // a comment's, from its TXO
  };
  std::vector<uint8_t> drawing_;  // the MSODRAWING bodies joined
  // In the order of the OBJ records, which FinishDrawing relies on to match them with shapes.
  std::vector<DrawnObject> objects_;
  std::vector<NoteRecord> notes_;
  std::optional<workbook::ConditionalFormat> condFmt_;
  size_t condFmtRules_ = 0;  // its CF records still to come
  bool fitToPage_ = false;
  bool frozen_ = false;
};

}  // namespace

// The context must already hold the shared strings, blips and formula links, because cells,
// pictures and formulas look them up as they are read.
size_t ReadSheet(ReadContext& ctx, std::span<const uint8_t> stream, size_t offset,
                 workbook::Worksheet& sheet) {
  return SheetReader(ctx, sheet).Run(stream, offset);
}

}  // namespace kq::xls
