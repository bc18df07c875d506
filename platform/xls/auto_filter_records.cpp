/*
 * Converts an AUTOFILTER record to and from the model's filter column. Both directions depend on
 * the same layout: two fixed 10-byte conditions come first and the texts they refer to follow, so
 * a text's length and its characters sit apart. Reading therefore takes both conditions before any
 * text, and writing holds the texts back until both conditions are out. Criteria the model cannot
 * hold raise FormatError instead of being dropped.
 */
#include "platform/xls/auto_filter_records.h"

#include "platform/xls/biff_string.h"
#include "platform/xls/format_error.h"
#include "platform/xls/rk_number.h"
#include "platform/xls/unicode_text.h"

namespace kq::xls {
namespace {

constexpr uint8_t kUnused = 0, kRk = 2, kDouble = 4, kText = 6;

struct RawCondition {
  uint8_t type = 0, op = 0;
  double number = 0;
  uint8_t length = 0;
};

// Consumes 10 bytes whatever the type, so the next condition or the first text starts at the right
// place. For a text only the length is known here.
RawCondition ReadCondition(ByteReader& in) {
  RawCondition c;
  c.type = in.U8();
  c.op = in.U8();
  auto value = in.Bytes(8);
  if (c.type == kRk) c.number = DecodeRk(LoadU32(value.data()));
  if (c.type == kDouble) c.number = LoadF64(value.data());
  if (c.type == kText) c.length = value[4];
  return c;
}

}  // namespace

workbook::FilterColumn ReadFilterColumn(ByteReader& in) {
  workbook::FilterColumn column;
  column.column = in.U16();
  const uint16_t flags = in.U16();
  if (flags & 0x10) throw FormatError(in.what() + " filters the top or bottom values, which is not kept");
  column.orJoined = flags & 0x01;
  // Braced initialisers run left to right, so raw[0] is the first condition in the record.
  const RawCondition raw[2] = {ReadCondition(in), ReadCondition(in)};
  for (const RawCondition& c : raw) {
    if (c.type == kUnused) continue;
    if (c.type != kRk && c.type != kDouble && c.type != kText)
      throw FormatError(in.what() + " filters by a condition of type " + std::to_string(c.type) +
                        " (blanks, errors), which is not kept");
    if (c.op < 1 || c.op > 6) throw FormatError(in.what() + " compares with operator " + std::to_string(c.op));
    workbook::FilterCondition condition;
    condition.op = workbook::FilterOperator(c.op);
    condition.isText = c.type == kText;
    condition.number = c.number;
    // Texts are stored in condition order without a count; c.length says how many characters to
    // take.
    if (condition.isText) condition.text = ReadBiffStringNoCount(in, c.length);
    column.conditions.push_back(std::move(condition));
  }
  if (column.conditions.empty()) throw FormatError(in.what() + " holds no condition");
  return column;
}

std::vector<uint8_t> EncodeFilterColumn(const workbook::FilterColumn& column) {
  std::vector<uint8_t> out;
  ByteWriter b(out);
  b.U16(uint16_t(column.column));
  uint16_t flags = column.orJoined ? 0x01 : 0;
  for (size_t i = 0; i < column.conditions.size() && i < 2; ++i) {
    const workbook::FilterCondition& c = column.conditions[i];
    // Bit 2 belongs to the first condition and bit 3 to the second: text equality in both gives
    // 0x04 | 0x08 = 0x0C.
    if (c.isText && c.op == workbook::FilterOperator::Equal) flags |= uint16_t(0x04 << i);
  }
  b.U16(flags);
  std::vector<std::u16string> texts;
  for (size_t i = 0; i < 2; ++i) {
    if (i >= column.conditions.size()) {
      // Type 0 marks the slot unused, which ReadFilterColumn skips.
      b.Zeros(10);
      continue;
    }
    const workbook::FilterCondition& c = column.conditions[i];
    b.U8(c.isText ? kText : kDouble);
    b.U8(uint8_t(c.op));
    if (c.isText) {
      std::u16string text = Utf8ToUtf16(c.text);
      // The length field is one byte, so the text is cut to 255 UTF-16 units before its size is
      // stored; both must agree for the reader.
      if (text.size() > 255) text.resize(255);
      b.U32(0);
      b.U8(uint8_t(text.size()));
      b.U8(1);
      b.U16(0);
      texts.push_back(std::move(text));
    } else {
      b.F64(c.number);
    }
  }
  for (const std::u16string& text : texts) WriteBiffStringNoCount(b, text);
  return out;
}

}  // namespace kq::xls
