#include "platform/xls/validation_records.h"

#include <algorithm>

#include "platform/basic/runtime_error.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/reference_edit.h"
#include "platform/xls/biff_string.h"
#include "platform/xls/format_error.h"
#include "platform/xls/formula_decoder.h"
#include "platform/xls/formula_encoder.h"
#include "platform/xls/ptg.h"
#include "platform/xls/unicode_text.h"
#include "platform/workbook/sheet_limits.h"

namespace kq::xls {
namespace {

using workbook::DataValidation;
using workbook::ValidationType;

constexpr uint32_t kExplicitList = 0x80, kAllowBlank = 0x100, kNoArrow = 0x200,
                   kShowInput = 0x40000, kShowError = 0x80000;

std::string RuleString(ByteReader& in) {
  std::string s = ReadBiffString(in);
  return s == std::string(1, '\0') ? std::string() : s;
}

void PutRuleString(ByteWriter& b, const std::string& text, size_t limit) {
  WriteBiffString(b, text.empty() ? std::string(1, '\0') : text, false, limit);
}

// An explicit list: one text constant of the items joined by NUL in the file, by commas in
// the model ("\"a,b\"").
std::string ListFromFile(const std::string& decoded) {
  std::string text = decoded;
  std::replace(text.begin(), text.end(), '\0', ',');
  return text;
}

bool IsPlainList(const std::string& formula) {
  return formula.size() >= 2 && formula.front() == '"' && formula.back() == '"';
}

std::vector<uint8_t> EncodeList(const std::string& formula) {
  // The items between the quotes, doubled quotes read as one.
  std::string items;
  for (size_t i = 1; i + 1 < formula.size(); ++i) {
    items.push_back(formula[i] == ',' ? '\0' : formula[i]);
    if (formula[i] == '"') ++i;
  }
  std::u16string wide = Utf8ToUtf16(items);
  if (wide.size() > 255)
    throw RuntimeError(ErrorNumber::kApplication,
                       "Cannot write the validation list " + formula + ": it has more than 255 characters");
  std::vector<uint8_t> out;
  ByteWriter b(out);
  b.U8(ptg::kStr);
  b.U8(uint8_t(wide.size()));
  if (FitsLatin1(wide)) {
    b.U8(0);
    for (char16_t c : wide) b.U8(uint8_t(c));
  } else {
    b.U8(1);
    for (char16_t c : wide) b.U16(c);
  }
  return out;
}

workbook::CellRange RangeAt(ByteReader& in) {
  workbook::CellRange r;
  r.firstRow = in.U16() + 1;
  r.lastRow = in.U16() + 1;
  r.firstColumn = in.U16() + 1;
  r.lastColumn = in.U16() + 1;
  return r;
}

}  // namespace

std::vector<workbook::CellRange> ReadRanges(ByteReader& in) {
  uint16_t count = in.U16();
  std::vector<workbook::CellRange> ranges;
  for (uint16_t i = 0; i < count; ++i) {
    workbook::CellRange r = RangeAt(in);
    if (r.lastRow < r.firstRow || r.lastColumn < r.firstColumn || r.lastColumn > workbook::kXlsLimits.columns)
      continue;
    ranges.push_back(r);
  }
  if (ranges.empty()) throw FormatError(in.what() + " applies to no cells");
  return ranges;
}

void WriteRanges(ByteWriter& b, const std::vector<workbook::CellRange>& ranges) {
  b.U16(uint16_t(ranges.size()));
  for (const workbook::CellRange& r : ranges) {
    b.U16(uint16_t(r.firstRow - 1));
    b.U16(uint16_t(r.lastRow - 1));
    b.U16(uint16_t(r.firstColumn - 1));
    b.U16(uint16_t(r.lastColumn - 1));
  }
}

namespace {
bool TopDown(const workbook::CellRange& a, const workbook::CellRange& b) {
  return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.firstColumn < b.firstColumn;
}
}  // namespace

void SortRanges(std::vector<workbook::CellRange>& areas, const std::function<void(int, int)>& reanchor) {
  if (areas.empty()) return;
  const workbook::CellRange first = areas.front();
  std::stable_sort(areas.begin(), areas.end(), TopDown);
  if (!(areas.front() == first))
    reanchor(areas.front().firstRow - first.firstRow, areas.front().firstColumn - first.firstColumn);
}

std::vector<std::vector<workbook::CellRange>> RangePieces(std::vector<workbook::CellRange> areas) {
  std::stable_sort(areas.begin(), areas.end(), TopDown);
  std::vector<std::vector<workbook::CellRange>> pieces;
  for (size_t at = 0; at < areas.size(); at += kMaxRangesPerRule)
    pieces.emplace_back(areas.begin() + std::ptrdiff_t(at),
                        areas.begin() + std::ptrdiff_t(std::min(areas.size(), at + kMaxRangesPerRule)));
  return pieces;
}

DataValidation ReadValidation(ByteReader& in, const FormulaLinks& links) {
  DataValidation v;
  uint32_t flags = in.U32();
  uint8_t type = flags & 0x0F;
  if (type > uint8_t(ValidationType::Custom)) throw FormatError(in.what() + " has validation type " + std::to_string(type));
  v.type = ValidationType(type);
  v.errorStyle = workbook::ValidationErrorStyle(std::min<uint32_t>((flags >> 4) & 0x07, 2));
  v.allowBlank = flags & kAllowBlank;
  v.showDropDown = !(flags & kNoArrow);
  v.showInput = flags & kShowInput;
  v.showError = flags & kShowError;
  v.op = workbook::ValidationOperator(std::min<uint32_t>((flags >> 20) & 0x0F, 7));
  v.promptTitle = RuleString(in);
  v.errorTitle = RuleString(in);
  v.prompt = RuleString(in);
  v.error = RuleString(in);
  uint16_t cce1 = in.U16();
  in.Skip(2);
  auto tokens1 = in.Bytes(cce1);
  uint16_t cce2 = in.U16();
  in.Skip(2);
  auto tokens2 = in.Bytes(cce2);
  v.areas = ReadRanges(in);
  const int row = v.areas[0].firstRow - 1, column = v.areas[0].firstColumn - 1;
  if (cce1) v.formula1 = DecodeFormula(tokens1, {}, links, row, column);
  const bool explicitList = flags & kExplicitList;
  if (explicitList) v.formula1 = ListFromFile(v.formula1);
  const bool range = v.op == workbook::ValidationOperator::Between ||
                     v.op == workbook::ValidationOperator::NotBetween;
  if (cce2 && range && v.type != ValidationType::List && v.type != ValidationType::Custom &&
      v.type != ValidationType::Any)
    v.formula2 = DecodeFormula(tokens2, {}, links, row, column);
  if (v.type == ValidationType::List || v.type == ValidationType::Custom || v.type == ValidationType::Any)
    v.op = workbook::ValidationOperator::Between;
  SortRanges(v.areas, [&](int rows, int columns) {
    for (std::string* f : {&v.formula1, &v.formula2})
      if (!f->empty() && !explicitList) *f = workbook::OffsetFormula(*f, rows, columns, workbook::kXlsLimits).value_or(*f);
  });
  return v;
}

std::vector<std::vector<uint8_t>> EncodeValidation(const DataValidation& v, const FormulaLinks& links) {
  std::vector<std::vector<uint8_t>> records;
  if (v.areas.empty()) return records;
  const workbook::CellRange first = v.areas.front();
  for (const std::vector<workbook::CellRange>& piece : RangePieces(v.areas)) {
    const int dr = piece.front().firstRow - first.firstRow, dc = piece.front().firstColumn - first.firstColumn;
    auto moved = [&](const std::string& f) {
      return f.empty() || (dr == 0 && dc == 0) ? f : workbook::OffsetFormula(f, dr, dc, workbook::kXlsLimits).value_or(f);
    };
    const FormulaBase base{piece.front().firstRow, piece.front().firstColumn};
    const bool list = v.type == ValidationType::List;
    const bool explicitList = list && IsPlainList(v.formula1);
    auto encode = [&](const std::string& f, FormulaUse use) {
      if (f.empty()) return std::vector<uint8_t>();
      try {
        return EncodeFormula(moved(f), links, use, nullptr, base);
      } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(), "Validation on " + workbook::ColumnName(first.firstColumn) +
                                           std::to_string(first.firstRow) + ": " + e.description());
      }
    };
    std::vector<uint8_t> f1 = explicitList ? EncodeList(v.formula1)
                                           : encode(v.formula1, list ? FormulaUse::RuleList : FormulaUse::Rule);
    const bool range = v.op == workbook::ValidationOperator::Between ||
                       v.op == workbook::ValidationOperator::NotBetween;
    std::vector<uint8_t> f2 = range && !list && v.type != ValidationType::Custom ? encode(v.formula2, FormulaUse::Rule)
                                                                                : std::vector<uint8_t>();
    std::vector<uint8_t> out;
    ByteWriter b(out);
    uint32_t flags = uint32_t(v.type) | (uint32_t(v.errorStyle) << 4) | (explicitList ? kExplicitList : 0) |
                     (v.allowBlank ? kAllowBlank : 0) | (v.showDropDown ? 0 : kNoArrow) |
                     (v.showInput ? kShowInput : 0) | (v.showError ? kShowError : 0) |
                     (uint32_t(v.op) << 20);
    b.U32(flags);
    PutRuleString(b, v.promptTitle, 32);
    PutRuleString(b, v.errorTitle, 32);
    PutRuleString(b, v.prompt, 255);
    PutRuleString(b, v.error, 225);
    b.U16(uint16_t(f1.size()));
    b.U16(0);
    b.Bytes(f1);
    b.U16(uint16_t(f2.size()));
    b.U16(0);
    b.Bytes(f2);
    WriteRanges(b, piece);
    records.push_back(std::move(out));
  }
  return records;
}

std::vector<uint8_t> EncodeValidationHeader(size_t ruleRecords) {
  std::vector<uint8_t> out;
  ByteWriter b(out);
  b.U16(0);
  b.U32(0);
  b.U32(0);
  b.U32(0xFFFFFFFF);
  b.U32(uint32_t(ruleRecords));
  return out;
}

}  // namespace kq::xls
