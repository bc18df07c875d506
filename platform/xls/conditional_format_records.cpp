/*
 * Translates conditional formats between the model and a header record followed by one record per
 * rule. A rule's flags say which style blocks follow and which properties stay as the cell has
 * them; the blocks come in a fixed order, then the tokens of up to two formulas. Reading takes the
 * header first, because the rules' relative references are decoded against the first cell of its
 * areas. Writing may split the areas into several pieces, each with its own header and a full copy
 * of the rules.
 */
#include "platform/xls/conditional_format_records.h"

#include <algorithm>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/reference_edit.h"
#include "platform/xls/format_error.h"
#include "platform/xls/formula_decoder.h"
#include "platform/xls/formula_encoder.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/validation_records.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::xls {
namespace {

using workbook::ConditionalRule;
using workbook::DifferentialStyle;

// A set bit means the rule leaves that property as the cell has it. The writer starts with all 22
// bits set and clears those for the borders or fill it writes.
constexpr uint32_t kLeavesAlone = 0x003FFFFF;  // alignment, protection, borders, fill, format, font
constexpr uint32_t kBorderKeepBits = 0x00003C00;  // left, right, top, bottom lines
constexpr uint32_t kPatternKeepBits = 0x00070000;  // pattern, fore and back colours
// Each bit announces a block in the rule's body. The blocks follow one another in ascending bit
// order, with no lengths of their own, so a block that is not wanted must still be skipped by its
// exact size.
constexpr uint32_t kNumberBlock = 1u << 25, kFontBlock = 1u << 26, kAlignBlock = 1u << 27,
                   kBorderBlock = 1u << 28, kPatternBlock = 1u << 29, kProtectBlock = 1u << 30;
constexpr uint32_t kKeep = 0xFFFFFFFF;
constexpr size_t kFontBlockSize = 118;

// Reads exactly 118 bytes, the same size WriteFont produces. The keep fields are inverted: a set
// bit or non-zero value means the rule does not touch the attribute, and the optional in the style
// then stays empty, which differs from an explicit false.
void ReadFont(ByteReader& in, DifferentialStyle& s) {
  in.Skip(64);  // the font's name: kept as the cell has it
  in.Skip(4);   // height
  const uint32_t style = in.U32();
  const uint16_t weight = in.U16();
  in.Skip(2);  // escapement
  const uint8_t underline = in.U8();
  in.Skip(3);
  const uint32_t colour = in.U32();
  in.Skip(4);
  const uint32_t styleKeep = in.U32();
  in.Skip(4);  // escapement keep
  const uint32_t underlineKeep = in.U32();
  const uint32_t weightKeep = in.U32();
  in.Skip(14);
  if (!(styleKeep & 0x02)) s.italic = (style & 0x02) != 0;
  if (!(styleKeep & 0x80)) s.strikeout = (style & 0x80) != 0;
  // A weight of 0 is taken as not given, even when the keep field is clear.
  if (!weightKeep && weight) s.bold = weight >= 700;
  if (!underlineKeep) s.underline = underline;
  if (colour != kKeep) s.fontColour = uint16_t(colour & 0x7FFF);
}

// Mirrors ReadFont field by field; a change of size here shifts everything after the block. A rule
// that only turns italic on writes style 0x02 and keep bits 0x98, so strikeout (0x80) reads back
// as not given.
void WriteFont(ByteWriter& b, const DifferentialStyle& s) {
  b.Zeros(64);
  b.U32(kKeep);
  b.U32((s.italic && *s.italic ? 0x02 : 0) | (s.strikeout && *s.strikeout ? 0x80 : 0));
  b.U16(s.bold ? (*s.bold ? 700 : 400) : 0);
  b.U16(0);
  b.U8(s.underline.value_or(0));
  b.U8(0);
  b.U16(0);
  b.U32(s.fontColour ? uint32_t(*s.fontColour) : kKeep);
  b.U32(0);
  // Outline and shadow are never set by a rule; italic and strikeout when given.
  b.U32(0x18 | (s.italic ? 0 : 0x02) | (s.strikeout ? 0 : 0x80));
  b.U32(1);  // escapement: left alone
  b.U32(s.underline ? 0 : 1);
  b.U32(s.bold ? 0 : 1);
  b.Zeros(12);
  b.U16(1);
}

// The line field has four bits, so 14 and 15 can occur; they become 13.
workbook::BorderEdge Edge(uint32_t line, uint32_t colour) {
  return {workbook::BorderLine(std::min<uint32_t>(line, 13)), uint16_t(colour)};
}

void ReadBorder(ByteReader& in, DifferentialStyle& s) {
  const uint32_t a = in.U32(), b = in.U32();
  workbook::Borders borders;
  borders.left = Edge(a & 0x0F, (a >> 16) & 0x7F);
  borders.right = Edge((a >> 4) & 0x0F, (a >> 23) & 0x7F);
  borders.top = Edge((a >> 8) & 0x0F, b & 0x7F);
  borders.bottom = Edge((a >> 12) & 0x0F, (b >> 7) & 0x7F);
  s.borders = borders;
}

void WriteBorder(ByteWriter& w, const workbook::Borders& b) {
  auto line = [](const workbook::BorderEdge& e) { return uint32_t(e.line) & 0x0F; };
  auto colour = [](const workbook::BorderEdge& e) { return uint32_t(e.colour) & 0x7F; };
  w.U32(line(b.left) | (line(b.right) << 4) | (line(b.top) << 8) | (line(b.bottom) << 12) |
        (colour(b.left) << 16) | (colour(b.right) << 23));
  w.U32(colour(b.top) | (colour(b.bottom) << 7));
}

// The pattern sits in the top six bits of the first word, and the two colours take 7 bits each of
// the second.
void ReadPattern(ByteReader& in, DifferentialStyle& s) {
  const uint16_t style = in.U16(), colours = in.U16();
  workbook::Fill fill;
  fill.pattern = uint8_t((style >> 10) & 0x3F);
  fill.foreground = colours & 0x7F;
  fill.background = (colours >> 7) & 0x7F;
  // A solid fill shows its back colour here; the model keeps a solid colour in front.
  if (fill.pattern <= 1) {
    fill.pattern = 1;
    fill.foreground = fill.background;
    fill.background = workbook::kSystemBackground;
  }
  s.fill = fill;
}

// A solid fill puts its colour in both places, so ReadPattern finds it in the back colour. Colour
// 13 gives the words 0x0400 and 0x068D, which read back as pattern 1 with foreground 13.
void WritePattern(ByteWriter& b, const workbook::Fill& fill) {
  const bool solid = fill.pattern <= 1;
  b.U16(uint16_t((solid ? 1 : fill.pattern) << 10));
  const uint16_t fore = fill.foreground & 0x7F;
  const uint16_t back = solid ? fore : (fill.background & 0x7F);
  b.U16(uint16_t(fore | (back << 7)));
}

// An expression has no comparison, so its operator byte is 0; the reader ignores that byte for
// this kind.
uint8_t OperatorOf(const ConditionalRule& rule) {
  return rule.kind == workbook::ConditionKind::Expression ? 0 : uint8_t(rule.op);
}

// The smallest rectangle that covers all the areas. REQUIRES: `areas` is not empty.
workbook::CellRange Bound(const std::vector<workbook::CellRange>& areas) {
  workbook::CellRange b = areas.front();
  for (const workbook::CellRange& a : areas) {
    b.firstRow = std::min(b.firstRow, a.firstRow);
    b.lastRow = std::max(b.lastRow, a.lastRow);
    b.firstColumn = std::min(b.firstColumn, a.firstColumn);
    b.lastColumn = std::max(b.lastColumn, a.lastColumn);
  }
  return b;
}

}  // namespace

// Sets `rules` to the number of rule records that belong to this header. The recalculation field
// and the bounding rectangle are skipped, since the writer works the rectangle out again from the
// areas.
workbook::ConditionalFormat ReadConditionalFormatHeader(ByteReader& in, size_t& rules) {
  workbook::ConditionalFormat format;
  rules = in.U16();
  in.Skip(2 + 8);
  format.areas = ReadRanges(in);
  return format;
}

// REQUIRES: `format` comes from the header and has at least one area, since its first cell is the
// base for the formulas.
ConditionalRule ReadConditionalRule(ByteReader& in, const workbook::ConditionalFormat& format,
                                    const FormulaLinks& links) {
  ConditionalRule rule;
  const uint8_t kind = in.U8(), op = in.U8();
  const uint16_t cce1 = in.U16(), cce2 = in.U16();
  if (kind != 1 && kind != 2) throw FormatError(in.what() + " is a conditional format of kind " + std::to_string(kind));
  rule.kind = kind == 1 ? workbook::ConditionKind::CellValue : workbook::ConditionKind::Expression;
  if (kind == 1) {
    if (op < 1 || op > 8) throw FormatError(in.what() + " compares with operator " + std::to_string(op));
    rule.op = workbook::ConditionOperator(op);
  } else {
    rule.op = workbook::ConditionOperator::None;
  }
  const uint32_t flags = in.U32();
  in.Skip(2);
  if (flags & kNumberBlock) throw FormatError(in.what() + " sets a number format, which is not kept");
  if (flags & kFontBlock) ReadFont(in, rule.style);
  // Alignment and protection are not kept, but their bytes must be passed over to reach the next
  // block and the formulas.
  if (flags & kAlignBlock) in.Skip(8);
  if (flags & kBorderBlock) ReadBorder(in, rule.style);
  if (flags & kPatternBlock) ReadPattern(in, rule.style);
  if (flags & kProtectBlock) in.Skip(2);
  // Both token runs are taken by their stored sizes before either is decoded, so the second starts
  // in the right place.
  auto tokens1 = in.Bytes(cce1);
  auto tokens2 = in.Bytes(cce2);
  // The decoder is given zero-based positions while the model counts from 1: an area starting at
  // B3 gives row 2, column 1.
  const int row = format.areas.front().firstRow - 1, column = format.areas.front().firstColumn - 1;
  if (cce1) rule.formula1 = DecodeFormula(tokens1, {}, links, row, column);
  const bool range = rule.op == workbook::ConditionOperator::Between ||
                     rule.op == workbook::ConditionOperator::NotBetween;
  // A second formula has meaning only for the two range operators; with another operator its bytes
  // are consumed and dropped.
  if (cce2 && range) rule.formula2 = DecodeFormula(tokens2, {}, links, row, column);
  return rule;
}

// Returns record ids with their bodies in the order they must be written: a header, its rules,
// then the next piece. A format without areas or rules gives no records.
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> EncodeConditionalFormat(
    const workbook::ConditionalFormat& format, const FormulaLinks& links) {
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
  if (format.areas.empty() || format.rules.empty()) return records;
  const workbook::CellRange first = format.areas.front();
  for (const std::vector<workbook::CellRange>& piece : RangePieces(format.areas)) {
    // The model's formulas are relative to the first cell of the first area, but each piece is
    // read back relative to its own first cell, so they are moved by the difference. With areas
    // starting at A1 and a piece starting at C4, dr is 3 and dc is 2, and A1>5 becomes C4>5.
    const int dr = piece.front().firstRow - first.firstRow, dc = piece.front().firstColumn - first.firstColumn;
    // Unlike the position passed to DecodeFormula, this base keeps the model's 1-based numbers.
    const FormulaBase base{piece.front().firstRow, piece.front().firstColumn};
    auto encode = [&](const std::string& f) {
      if (f.empty()) return std::vector<uint8_t>();
      const std::string moved = dr == 0 && dc == 0 ? f : workbook::OffsetFormula(f, dr, dc, workbook::kXlsLimits).value_or(f);
      try {
        return EncodeFormula(moved, links, FormulaUse::Rule, nullptr, base);
      } catch (const RuntimeError& e) {
        // Keeps the error number and adds the format's first cell, so the user can find the rule
        // that cannot be saved.
        throw RuntimeError(e.number(), "Conditional format on " + workbook::ColumnName(first.firstColumn) +
                                           std::to_string(first.firstRow) + ": " + e.description());
      }
    };
    std::vector<uint8_t> header;
    ByteWriter h(header);
    h.U16(uint16_t(format.rules.size()));
    h.U16(1);  // calculated again on every change
    const workbook::CellRange bound = Bound(piece);
    h.U16(uint16_t(bound.firstRow - 1));
    h.U16(uint16_t(bound.lastRow - 1));
    h.U16(uint16_t(bound.firstColumn - 1));
    h.U16(uint16_t(bound.lastColumn - 1));
    WriteRanges(h, piece);
    records.emplace_back(rec::kCondFmt, std::move(header));
    for (const ConditionalRule& rule : format.rules) {
      const bool range = rule.kind == workbook::ConditionKind::CellValue &&
                         (rule.op == workbook::ConditionOperator::Between ||
                          rule.op == workbook::ConditionOperator::NotBetween);
      // Encoded before the body is begun, because the formulas' sizes stand near its start and
      // their tokens at its end.
      std::vector<uint8_t> f1 = encode(rule.formula1);
      std::vector<uint8_t> f2 = range ? encode(rule.formula2) : std::vector<uint8_t>();
      const DifferentialStyle& s = rule.style;
      const bool font = s.fontColour || s.bold || s.italic || s.strikeout || s.underline;
      // A rule with only a fill ends with 0x2038FFFF: the three pattern bits cleared and the
      // pattern block announced. The font needs no bits cleared here, as its block carries its own
      // keep fields.
      uint32_t flags = kLeavesAlone;
      if (font) flags |= kFontBlock;
      if (s.borders) flags = (flags & ~kBorderKeepBits) | kBorderBlock;
      if (s.fill) flags = (flags & ~kPatternKeepBits) | kPatternBlock;
      std::vector<uint8_t> body;
      ByteWriter b(body);
      b.U8(rule.kind == workbook::ConditionKind::CellValue ? 1 : 2);
      b.U8(OperatorOf(rule));
      b.U16(uint16_t(f1.size()));
      b.U16(uint16_t(f2.size()));
      b.U32(flags);
      b.U16(0);
      // Same order as ReadConditionalRule reads the blocks; each condition must match the flag set
      // for it above.
      if (font) WriteFont(b, s);
      if (s.borders) WriteBorder(b, *s.borders);
      if (s.fill) WritePattern(b, *s.fill);
      b.Bytes(f1);
      b.Bytes(f2);
      records.emplace_back(rec::kCf, std::move(body));
    }
  }
  return records;
}

}  // namespace kq::xls
