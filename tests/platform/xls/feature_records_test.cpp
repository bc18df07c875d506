// What designers put in templates, through the file: the records' bytes as the format
// documents and other writers have them, and round trips of the model.
#include <gtest/gtest.h>

#include <map>

#include "platform/xls/byte_order.h"
#include "platform/xls/conditional_format_records.h"
#include "platform/xls/compound_file_reader.h"
#include "platform/xls/compound_file_writer.h"
#include "platform/xls/format_error.h"
#include "platform/xls/hyperlink_records.h"
#include "platform/xls/validation_records.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_reader.h"
#include "platform/xls/workbook_reader.h"
#include "platform/xls/workbook_writer.h"
#include "tests/platform/xls/workbook_compare.h"

namespace kq::xls {
namespace {

using workbook::CellRange;

// The records of sheet `sheet` (0-based) of a written workbook, in order.
std::vector<xls::Record> SheetRecords(const std::vector<uint8_t>& file, int sheet) {
  // The stream is dereferenced without a check, so `file` must hold a stream named "Workbook", as
  // the output of WriteWorkbook does here.
  std::vector<uint8_t> stream = *CompoundFileReader(file).ReadStream("Workbook");
  RecordReader reader(stream);
  xls::Record r;
  std::vector<xls::Record> out;
  int bofs = 0;
  while (reader.Next(r)) {
    if (r.type == rec::kBof) ++bofs;
    // The first BOF opens the workbook globals and the second opens sheet 0, hence the 2: for
    // sheet 1 the records after the third BOF are taken. The BOF and EOF of the sheet are
    // included. A BOF nested inside a sheet would count as well and shift the sheets after it.
    if (bofs == sheet + 2) out.push_back(r);
  }
  return out;
}

// Gives an empty result when the sheet has no record of the type, so callers that index [0] or [1]
// need the record to exist. A body includes what its CONTINUE records added, which is why a TXO
// body can be longer than one record may be.
std::vector<std::vector<uint8_t>> Bodies(const std::vector<xls::Record>& records, uint16_t type) {
  std::vector<std::vector<uint8_t>> out;
  for (const xls::Record& r : records)
    if (r.type == type) out.push_back(r.data);
  return out;
}

std::vector<uint8_t> Utf16z(const std::string& ascii) {
  std::vector<uint8_t> out;
  for (char c : ascii) out.insert(out.end(), {uint8_t(c), 0});
  out.insert(out.end(), {0, 0});
  return out;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<uint8_t> kStdLink = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                       0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
// Differs from kStdLink in its first byte alone, 0xE0 against 0xD0.
const std::vector<uint8_t> kUrlMoniker = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};

// The model's ranges are 1-based as first row, first column, last row, last column; the record has
// 0-based rows first, then columns. B3 is therefore {3, 2, 3, 2} in the model and rows 2 to 2,
// columns 1 to 1 in the bytes. The URL's length is in bytes (24), while the location's is in
// characters with the terminator: "Target!B3" is 9 + 1 = 10.
TEST(HyperlinkRecord, EncodesEachKindOfTarget) {
  // B3: a web link; A5: a place in the workbook; A4: a file two folders up.
  const std::vector<uint8_t> web = Concat(
      {{2, 0, 2, 0, 1, 0, 1, 0}, kStdLink, {2, 0, 0, 0, 0x03, 0, 0, 0}, kUrlMoniker,
       {uint8_t(Utf16z("http://a.b/").size()), 0, 0, 0}, Utf16z("http://a.b/")});
  EXPECT_EQ(EncodeHyperlink({{3, 2, 3, 2}, "http://a.b/", "", ""}), web);
  const std::vector<uint8_t> inside = Concat(
      {{4, 0, 4, 0, 0, 0, 0, 0}, kStdLink, {2, 0, 0, 0, 0x08, 0, 0, 0}, {10, 0, 0, 0}, Utf16z("Target!B3")});
  EXPECT_EQ(EncodeHyperlink({{5, 1, 5, 1}, "", "Target!B3", ""}), inside);
  // The offsets checked below follow from the layout: 8 bytes of range, 16 of identifier and 4
  // before the flags put these at 28; 4 of flags and 16 of moniker identifier put the count of
  // upward steps at 48.
  std::vector<uint8_t> file = EncodeHyperlink({{4, 1, 4, 1}, "..\\..\\other.xls", "", ""});
  ByteReader in(file, "HLINK");
  EXPECT_EQ(ReadHyperlink(in).target, "..\\..\\other.xls");
  EXPECT_EQ(LoadU32(&file[28]), 0x01u) << "a relative file link is not absolute";
  EXPECT_EQ(LoadU16(&file[48]), 2) << "two steps up";
}

TEST(HyperlinkRecord, ReadsWhatOtherWritersAdd) {
  // A display name and the 24 optional bytes after the URL, as some writers add them, and
  // a location taken from the URL's fragment.
  std::vector<uint8_t> url = Utf16z("https://example.com/page");
  // Filler with no meaning. The moniker's length covers it, 50 bytes of URL plus 24 = 74, so the
  // reader has to end the URL at its terminator and still skip all 74 bytes to find the location
  // behind them.
  std::vector<uint8_t> tail(24, 0xAB);
  const std::vector<uint8_t> body = Concat(
      {{0, 0, 1, 0, 0, 0, 2, 0}, kStdLink, {2, 0, 0, 0, 0x1F, 0, 0, 0}, {4, 0, 0, 0}, Utf16z("web"),
       kUrlMoniker, {uint8_t(url.size() + tail.size()), 0, 0, 0}, url, tail, {5, 0, 0, 0}, Utf16z("frag")});
  ByteReader in(body, "HLINK");
  workbook::Hyperlink link = ReadHyperlink(in);
  EXPECT_EQ(link.area, (CellRange{1, 1, 2, 3}));
  EXPECT_EQ(link.target, "https://example.com/page");
  EXPECT_EQ(link.location, "frag");

  // Damage and unknown monikers are errors the reader turns into a dropped link.
  std::vector<uint8_t> cut(body.begin(), body.begin() + 40);
  // 40 bytes end inside the display name: its length field is at 32 and its text takes 36 to 44,
  // so half of "web" and its terminator is gone.
  ByteReader short_(cut, "HLINK at offset 9");
  EXPECT_THROW(ReadHyperlink(short_), FormatError);
  std::vector<uint8_t> other = body;
  // The name's 8 bytes from 36 on put the identifier at 44; offset 48 is its fifth byte, so the
  // first four still match and a comparison of just those would miss the change.
  other[36 + 4 + 8] ^= 0xFF;  // the moniker's CLSID
  ByteReader odd(other, "HLINK");
  EXPECT_THROW(ReadHyperlink(odd), FormatError);
}

// Fields not passed here keep the defaults of DataValidation, which the expected bytes and the
// round trips rely on. `f2` stays empty for rules that need one operand.
workbook::DataValidation Rule(workbook::ValidationType type, workbook::ValidationOperator op,
                              std::vector<CellRange> areas, std::string f1, std::string f2 = "") {
  workbook::DataValidation v;
  v.type = type;
  v.op = op;
  v.areas = std::move(areas);
  v.formula1 = std::move(f1);
  v.formula2 = std::move(f2);
  return v;
}

TEST(ValidationRecord, EncodesAsLibreOfficeWritesIt) {
  using workbook::ValidationOperator;
  using workbook::ValidationType;
  // The same links go to the encoder and to the reader, so that sheet references in formulas
  // resolve alike both ways.
  FormulaLinks links;
  links.sheetNames = {"S"};
  // Whole numbers 0 to 24 on C2:C3 with an error text, as LibreOffice wrote it.
  workbook::DataValidation hours = Rule(ValidationType::WholeNumber, ValidationOperator::Between,
                                        {{2, 3, 3, 3}}, "0", "24");
  hours.showError = true;
  hours.error = "hours are 0 to 24";
  // The three {1, 0, 0, 0} groups are empty texts, each written as one NUL character: length 1, a
  // flag byte, the character. The fourth text is the error, 0x11 = 17 characters long.
  std::vector<uint8_t> lo = {0x01, 0x01, 0x08, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x11, 0, 0};
  for (char c : std::string("hours are 0 to 24")) lo.push_back(uint8_t(c));
  // Two formulas of 3 token bytes each, holding the integers 0 and 0x18 = 24, then one range: rows
  // 1 to 2 and columns 2 to 2, which is C2:C3 counted from 0.
  lo.insert(lo.end(), {3, 0, 0, 0, 0x1E, 0, 0, 3, 0, 0, 0, 0x1E, 0x18, 0, 1, 0, 1, 0, 2, 0, 2, 0, 2, 0});
  EXPECT_EQ(EncodeValidation(hours, links), (std::vector<std::vector<uint8_t>>{lo}));

  struct Case {
    workbook::DataValidation rule;
    std::vector<uint8_t> formula1;  // the tokens of formula 1
  } cases[] = {
      // Relative references are offsets from the first cell: D2>B2 on D2:D3.
      {Rule(ValidationType::Custom, ValidationOperator::Between, {{2, 4, 3, 4}}, "D2>B2"),
       {0x4C, 0, 0, 0, 0xC0, 0x4C, 0, 0, 0xFE, 0xC0, 0x0D}},
      // A list of items: one text of them joined by NUL.
      {Rule(ValidationType::List, ValidationOperator::Between, {{2, 3, 2, 3}}, "\"red,green,blue\""),
       {0x17, 14, 0, 'r', 'e', 'd', 0, 'g', 'r', 'e', 'e', 'n', 0, 'b', 'l', 'u', 'e'}},
      // A list from cells: an absolute area of the reference class.
      {Rule(ValidationType::List, ValidationOperator::Between, {{3, 3, 4, 3}}, "$F$1:$F$3"),
       {0x25, 0, 0, 2, 0, 5, 0, 5, 0}},
  };
  // The first case shows the offsets: from D2, D2 itself is column offset 0 and B2 is two to the
  // left, 0xFE as a signed byte. The list's 14 characters include its two separators, 3 + 1 + 5 +
  // 1 + 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule.formula1);
    const auto records = EncodeValidation(c.rule, links);
    ASSERT_EQ(records.size(), 1u);
    ByteReader in(records[0], "DV");
    // Passes the 4 bytes of flags and four empty texts of 4 bytes each. This holds because none of
    // these rules sets a title, prompt or error; a case with such a text would need another
    // distance.
    in.Skip(4 + 4 * 4);
    const uint16_t cce = in.U16();
    in.Skip(2);
    auto tokens = in.Bytes(cce);
    EXPECT_EQ(std::vector<uint8_t>(tokens.begin(), tokens.end()), c.formula1);
    EXPECT_EQ(LoadU32(records[0].data()) & 0x80, c.rule.formula1[0] == '"' ? 0x80u : 0u) << "explicit list flag";
    ByteReader back(records[0], "DV");
    // Comparing the whole rule also proves that the NULs in the list turn into commas again and
    // that offsets turn back into the cell names of the first range.
    EXPECT_EQ(ReadValidation(back, links), c.rule);
  }
}

TEST(ValidationRecord, RangesGoTopDownWithTheFormulasWrittenForTheFirst) {
  FormulaLinks links;
  links.sheetNames = {"S"};
  // The formula belongs to C5, the first cell of the range listed first. Sorting makes B2 the
  // first cell, 3 rows up and 1 column left, so C5>B5 has to be moved by the same distance to
  // B2>A2.
  workbook::DataValidation v = Rule(workbook::ValidationType::Custom, workbook::ValidationOperator::Between,
                                    {{5, 3, 6, 3}, {2, 2, 3, 2}}, "C5>B5");
  const auto records = EncodeValidation(v, links);
  ASSERT_EQ(records.size(), 1u);
  ByteReader in(records[0], "DV");
  workbook::DataValidation back = ReadValidation(in, links);
  EXPECT_EQ(back.areas, (std::vector<CellRange>{{2, 2, 3, 2}, {5, 3, 6, 3}}));
  EXPECT_EQ(back.formula1, "B2>A2") << "the same rule, written for B2";
}

TEST(ValidationRecord, ManyRangesGoInSeveralRecordsEachWrittenForItsOwnFirstCell) {
  FormulaLinks links;
  links.sheetNames = {"S"};
  workbook::DataValidation v =
      Rule(workbook::ValidationType::Custom, workbook::ValidationOperator::Between, {}, "B2>A2");
  // Single cells three rows apart, B2, B5, B8 and so on, so no two ranges touch and could be
  // joined into one.
  for (int i = 0; i < 600; ++i) v.areas.push_back({2 + 3 * i, 2, 2 + 3 * i, 2});
  const auto records = EncodeValidation(v, links);
  ASSERT_EQ(records.size(), 2u);
  ByteReader second(records[1], "DV");
  workbook::DataValidation back = ReadValidation(second, links);
  EXPECT_EQ(back.areas.size(), 600u - kMaxRangesPerRule);
  // Index 512 is the first range of the second record, at row 2 + 3 * 512 = 1538; the other 88
  // follow it. Relative references are rebuilt from this cell, so the formula must have been
  // encoded afresh for B1538 and not copied from the first record.
  EXPECT_EQ(back.areas[0], (CellRange{2 + 3 * 512, 2, 2 + 3 * 512, 2}));
  EXPECT_EQ(back.formula1, "B1538>A1538");
}

// LibreOffice's rule "C2>B2" in bold on C2:C3: CONDFMT, then its CF.
const std::vector<uint8_t> kLoCondFmt = {1, 0, 1, 0, 1, 0, 2, 0, 2, 0, 2, 0, 1, 0, 1, 0, 2, 0, 2, 0, 2, 0};
// The zero runs are part of the record, so their lengths must stay exact. The 0x0B near the start
// is the size of the formula at the end: two references of 5 bytes and the operator make 11. The
// second reference has column offset 0xFF, one to the left of C2, which is B2. The weight 0x02BC
// is 700, bold.
std::vector<uint8_t> LoBoldRule() {
  std::vector<uint8_t> cf = {2, 0, 0x0B, 0, 0, 0, 0xFF, 0xFF, 0x3F, 0x04, 0, 0};
  cf.resize(cf.size() + 64, 0);
  cf.insert(cf.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xBC, 0x02, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                       0, 0, 0, 0, 0x98, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  cf.resize(cf.size() + 12, 0);
  cf.insert(cf.end(), {1, 0, 0x4C, 0, 0, 0, 0xC0, 0x4C, 0, 0, 0xFF, 0xC0, 0x0D});
  return cf;
}

TEST(ConditionalFormatRecord, ReadsAndWritesLibreOfficesRuleByteForByte) {
  FormulaLinks links;
  links.sheetNames = {"S"};
  ByteReader head(kLoCondFmt, "CONDFMT");
  size_t rules = 0;
  workbook::ConditionalFormat format = ReadConditionalFormatHeader(head, rules);
  EXPECT_EQ(rules, 1u);
  EXPECT_EQ(format.areas, (std::vector<CellRange>{{2, 3, 3, 3}}));
  const std::vector<uint8_t> lo = LoBoldRule();
  ByteReader body(lo, "CF");
  // The header has to be read first: the rule's relative references are turned into cell names
  // from the areas that it put into `format`.
  format.rules.push_back(ReadConditionalRule(body, format, links));
  // Refers into the vector, so adding another rule to `format` would leave it dangling.
  const workbook::ConditionalRule& rule = format.rules[0];
  EXPECT_EQ(rule.kind, workbook::ConditionKind::Expression);
  EXPECT_EQ(rule.formula1, "C2>B2");
  EXPECT_EQ(rule.style.bold, true);
  EXPECT_EQ(rule.style.italic, false);
  EXPECT_FALSE(rule.style.fontColour.has_value());
  const auto records = EncodeConditionalFormat(format, links);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].second, kLoCondFmt);
  EXPECT_EQ(records[1].second, lo);
}

TEST(ConditionalFormatRecord, EachPartOfTheLookAndEachComparisonRoundTrips) {
  FormulaLinks links;
  links.sheetNames = {"S"};
  workbook::ConditionalFormat format;
  format.areas = {{2, 2, 6, 4}, {8, 6, 9, 6}};
  workbook::ConditionalRule between;
  between.op = workbook::ConditionOperator::Between;
  between.formula1 = "2";
  between.formula2 = "$A$1*2";
  between.style.fontColour = 10;
  between.style.fill = workbook::Fill{1, 13, workbook::kSystemBackground};
  // Starts as a copy, so what does not apply is cleared: Less takes one operand, and a leftover
  // formula2 or the copied fill and font colour would change what the comparison at the end
  // expects.
  workbook::ConditionalRule less = between;
  less.op = workbook::ConditionOperator::Less;
  less.formula2.clear();
  less.style = {};
  less.style.underline = 1;
  less.style.strikeout = true;
  less.style.borders = workbook::Borders{};
  less.style.borders->bottom = {workbook::BorderLine::Thin, 10};
  less.style.borders->left = {workbook::BorderLine::Double, 12};
  workbook::ConditionalRule formula;
  formula.kind = workbook::ConditionKind::Expression;
  formula.op = workbook::ConditionOperator::None;
  formula.formula1 = "AND($B2>3,C2<>\"\")";
  formula.style.fill = workbook::Fill{5, 10, 12};
  format.rules = {between, less, formula};
  const auto records = EncodeConditionalFormat(format, links);
  // One CONDFMT and then a CF for each of the three rules, in the order of the rules; the loop
  // below starts at 1 for that reason.
  ASSERT_EQ(records.size(), 4u);
  ByteReader head(records[0].second, "CONDFMT");
  size_t count = 0;
  workbook::ConditionalFormat back = ReadConditionalFormatHeader(head, count);
  EXPECT_EQ(count, 3u);
  // The bound encloses both areas. The smaller first row is 2, stored from 0 as 1.
  EXPECT_EQ(LoadU16(&records[0].second[4]), 1) << "the bound's first row";
  for (size_t i = 1; i < records.size(); ++i) {
    ByteReader in(records[i].second, "CF");
    back.rules.push_back(ReadConditionalRule(in, back, links));
  }
  EXPECT_EQ(back, format);
  // LibreOffice's bytes for the formula on B2:D6, but for the class of the references AND
  // takes: it writes them as arrays (0x6C), we as references (0x2C), as in cell formulas.
  const std::vector<uint8_t>& cf = records[3].second;
  // Both references have 1 in the column byte, for different reasons. $B2 is absolute in its
  // column, so 1 is column B counted from 0, with 0x80 marking just the row as relative. C2 is
  // relative in both (0xC0), so 1 is one column to the right of B2.
  const std::vector<uint8_t> tokens = {0x2C, 0, 0, 1, 0x80, 0x1E, 3, 0, 0x0D, 0x2C, 0, 0, 1, 0xC0,
                                       0x17, 0, 0, 0x0E, 0x42, 2, 0x24, 0};
  // The tokens can be compared from the back because this rule has no second formula, which leaves
  // the first one at the end of the record.
  EXPECT_EQ(std::vector<uint8_t>(cf.end() - std::ptrdiff_t(tokens.size()), cf.end()), tokens);
}

TEST(FeatureRoundTrip, LinksRulesFiltersProtectionAndOutline) {
  workbook::Workbook book;
  // This reference is used after the next AddSheet, so the workbook must not move its sheets when
  // it grows. "Target" has to exist because links, a list and a conditional rule on "S" refer to
  // it.
  workbook::Worksheet& s = book.AddSheet("S");
  book.AddSheet("Target");
  s.SetValue(1, 1, std::string("links"));
  s.hyperlinks = {
      {{1, 1, 1, 1}, "https://example.com/page?q=1", "frag", "Open the page"},
      {{2, 1, 3, 2}, "mailto:someone@example.com", "", ""},
      {{4, 1, 4, 1}, "..\\docs\\readme.txt", "", ""},
      {{5, 1, 5, 1}, "c:\\temp\\other.xls", "Sheet1!A1", ""},
      {{6, 1, 6, 1}, "", "Target!B3", ""},
      {{7, 1, 7, 1}, "https://example.com/\xE4\xB8\xAD", "", ""},
  };
  s.protection = {true, workbook::SheetPasswordHash("abc"), true, true};
  s.outline = {false, false, true};
  // Rows 2 to 8 are grouped at level 1, with rows 3 to 5 one level deeper; these give the row
  // flags and gutter sizes checked below.
  for (int r = 2; r <= 8; ++r) s.MutableRow(r).outlineLevel = r >= 3 && r <= 5 ? 2 : 1;
  for (int r = 3; r <= 5; ++r) s.MutableRow(r).hidden = true;
  s.MutableRow(6).collapsed = true;
  s.MutableColumn(2).outlineLevel = 1;
  s.MutableColumn(3).outlineLevel = 1;
  s.MutableColumn(4).collapsed = true;
  using workbook::ValidationOperator;
  using workbook::ValidationType;
  s.validations = {
      Rule(ValidationType::WholeNumber, ValidationOperator::Between, {{2, 2, 5, 2}}, "1", "10"),
      Rule(ValidationType::Decimal, ValidationOperator::Greater, {{2, 5, 2, 5}, {4, 5, 6, 6}}, "0.5"),
      Rule(ValidationType::List, ValidationOperator::Between, {{2, 3, 2, 3}}, "\"red,green,\xE8\x93\x9D\""),
      Rule(ValidationType::List, ValidationOperator::Between, {{3, 3, 4, 3}}, "Target!$A$1:$A$3"),
      Rule(ValidationType::Custom, ValidationOperator::Between, {{2, 4, 3, 4}}, "AND(D2>B2,$A$1<>\"\")"),
      Rule(ValidationType::TextLength, ValidationOperator::LessOrEqual, {{3, 5, 3, 5}}, "5"),
      Rule(ValidationType::Date, ValidationOperator::NotBetween, {{9, 1, 9, 1}}, "DATE(2024,1,1)", "B9"),
  };
  s.validations[0].showInput = true;
  s.validations[0].promptTitle = "Input";
  s.validations[0].prompt = "Enter 1..10";
  s.validations[0].errorStyle = workbook::ValidationErrorStyle::Warning;
  s.validations[2].showDropDown = false;
  s.validations[2].allowBlank = false;
  workbook::ConditionalFormat cf;
  cf.areas = {{2, 3, 7, 3}, {10, 3, 12, 3}};
  workbook::ConditionalRule rule;
  rule.kind = workbook::ConditionKind::Expression;
  rule.op = workbook::ConditionOperator::None;
  rule.formula1 = "C2>B2";
  rule.style.bold = true;
  cf.rules = {rule};
  s.conditionalFormats = {cf, cf};
  // The copy gets its own area and with it a formula written for A20, the first cell of that area;
  // the old formula would have been relative to C2.
  s.conditionalFormats[1].areas = {{20, 1, 20, 1}};
  s.conditionalFormats[1].rules[0].formula1 = "A20>Target!A1";
  workbook::FilterCondition x{workbook::FilterOperator::Equal, true, 0, "x"};
  workbook::FilterCondition big{workbook::FilterOperator::GreaterOrEqual, false, 2.5, ""};
  workbook::FilterCondition small{workbook::FilterOperator::Less, false, -1, ""};
  s.autoFilter = workbook::AutoFilter{{30, 1, 40, 3}, {{1, {x}, false}, {2, {big, small}, true}}};
  // A filter without conditions. It still needs its built-in name, which is why two such names are
  // expected below for the two sheets.
  book.Sheet(1).autoFilter = workbook::AutoFilter{{1, 1, 5, 2}, {}};
  book.names.push_back({"Data", -1, "S!$A$1:$B$2", false, false});
  // Two pictures of one image and one of another, a shown and a hidden comment, one long and
  // wide enough to take several CONTINUE records.
  auto png = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
  // 9000 bytes are more than one record takes, so the picture store has to run over into a
  // CONTINUE record. A smaller image would leave the split test below without anything to split.
  auto jpeg = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>(9000, 0xD8));
  workbook::Picture logo{{1, 4, 10, 20, 2, 5, 500, 100, workbook::AnchorBehaviour::MoveAndSize},
                         workbook::ImageFormat::Png, png, ""};
  // The copy has the same image bytes as `logo` and another anchor; the check that both pictures
  // share one image after reading rests on this pair.
  workbook::Picture again = logo;
  again.anchor = {30, 4, 0, 0, 31, 5, 0, 0, workbook::AnchorBehaviour::Move};
  workbook::Picture photo{{5, 8, 0, 0, 9, 10, 0, 0, workbook::AnchorBehaviour::Absolute},
                          workbook::ImageFormat::Jpeg, jpeg, ""};
  s.pictures = {logo, again, photo};
  std::string longText;
  // The omega does not fit into one byte, so the text is stored with two bytes a character. 900
  // lines give 900 * 8 + 2590 digits = 9790 characters or 19,580 bytes, above the two full records
  // (16,448) that the TXO check asks for. With one byte a character it would fall short.
  for (int i = 0; i < 900; ++i) longText += "line \xCE\xA9 " + std::to_string(i) + "\n";
  s.comments = {{1, 1, "designer", "the employee's name", false, workbook::DrawingAnchor{1, 2, 15, 10, 5, 4, 15, 16, workbook::AnchorBehaviour::Move}},
                {8, 3, "", longText, true, workbook::DrawingAnchor{7, 4, 0, 0, 12, 6, 0, 0, workbook::AnchorBehaviour::Move}}};
  book.Sheet(1).comments = {{2, 2, "x", "on the second sheet", false, workbook::DrawingAnchor{1, 3, 0, 0, 4, 5, 0, 0, workbook::AnchorBehaviour::Move}}};
  const std::vector<uint8_t> file = WriteWorkbook(book);
  auto back = ReadWorkbook(file);
  testing::ExpectSameWorkbook(book, *back);
  EXPECT_TRUE(back->droppedOnOpen.empty());

  const auto records = SheetRecords(file, 0);
  // Rows have two levels, 17 + 2 * 12 = 41, and columns one, 17 + 12 = 29; the stored level counts
  // are then 3 and 2.
  EXPECT_EQ(Bodies(records, rec::kGuts), (std::vector<std::vector<uint8_t>>{{41, 0, 29, 0, 3, 0, 2, 0}}))
      << "gutters of 17 + 12 pixels a level, levels + 1";
  // The two false values in `outline` clear the bits 0x80 and 0x40: the second sheet, left at its
  // defaults, has 0x04C1 at the end of this test.
  EXPECT_EQ(LoadU16(Bodies(records, rec::kWsBool)[0].data()), 0x0401) << "summaries above and left";
  EXPECT_EQ(Bodies(records, rec::kPassword), (std::vector<std::vector<uint8_t>>{{0x1A, 0xCC}}));
  EXPECT_EQ(Bodies(records, rec::kProtect), (std::vector<std::vector<uint8_t>>{{1, 0}}));
  std::map<int, uint16_t> rowFlags;
  // A ROW body starts with its row number counted from 0 and has its flags at offset 12. Of the
  // flags, 0x0100 is set in all three rows checked; the lowest bits are the level, 0x10 means
  // collapsed and 0x20 hidden, so 0x0122 is 0x0100 + 0x20 + 2.
  for (const auto& body : Bodies(records, rec::kRow)) rowFlags[LoadU16(body.data()) + 1] = LoadU16(&body[12]);
  EXPECT_EQ(rowFlags[2], 0x0101);
  EXPECT_EQ(rowFlags[3], 0x0122) << "level 2, hidden";
  EXPECT_EQ(rowFlags[6], 0x0111) << "level 1, collapsed";
  EXPECT_EQ(Bodies(records, rec::kHLinkTooltip).size(), 1u);
  EXPECT_EQ(Bodies(records, rec::kAutoFilterInfo), (std::vector<std::vector<uint8_t>>{{3, 0}}));
  EXPECT_EQ(Bodies(records, rec::kAutoFilter).size(), 2u);
  EXPECT_EQ(Bodies(records, rec::kFilterMode).size(), 1u);
  EXPECT_EQ(back->names, book.names) << "each filter's _FilterDatabase name is the filter's again";
  EXPECT_EQ(back->Sheet(0).pictures[1].bytes, back->Sheet(0).pictures[0].bytes) << "one image, stored once";
  // Three pictures and two comments; the filter adds no object of its own.
  EXPECT_EQ(Bodies(records, rec::kObj).size(), 5u);
  EXPECT_EQ(Bodies(records, rec::kNote).size(), 2u);
  EXPECT_GT(Bodies(records, rec::kTxo)[1].size(), 2 * rec::kMaxData) << "the long text took CONTINUEs";

  // An unprotected sheet without groups writes neither.
  // The built-in names of both filters, scoped to their sheets, after the model's name.
  std::vector<uint8_t> stream = *CompoundFileReader(file).ReadStream("Workbook");
  RecordReader reader(stream);
  xls::Record r;
  std::vector<std::pair<uint16_t, uint16_t>> names;  // (flags, sheet)
  // Stops at the first EOF, the end of the workbook globals, where the names are.
  while (reader.Next(r) && r.type != rec::kEof)
    if (r.type == rec::kName) names.emplace_back(LoadU16(r.data.data()), LoadU16(&r.data[8]));
  // The sheet number is 0 for a name of the whole workbook (-1 in the model) and otherwise counts
  // from 1, so 1 is "S" and 2 is "Target".
  EXPECT_EQ(names, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 0}, {0x21, 1}, {0x21, 2}}));

  // The picture store, over 8224 bytes, goes on in CONTINUE; Excel goes on in a second
  // MSODRAWINGGROUP, which reads the same.
  {
    std::vector<uint8_t> split = stream;
    RecordReader walk(split);
    xls::Record rec;
    bool done = false;
    while (!done && walk.Next(rec))
      if (rec.type == rec::kMsoDrawingGroup) {
        ASSERT_FALSE(rec.continueStarts.empty());
        // continueStarts counts within the joined data, which starts after the 4 bytes of the
        // record's header. For the first CONTINUE this sum is the place of its own header in the
        // stream; for later ones the headers in between would have to be added.
        const size_t next = rec.offset + 4 + rec.continueStarts[0];
        ASSERT_EQ(LoadU16(&split[next]), rec::kContinue);
        // Changes the record type alone. The length stays, so the offsets behind it and the size
        // of the stream stay valid.
        StoreU16(&split[next], rec::kMsoDrawingGroup);
        done = true;
      }
    ASSERT_TRUE(done);
    auto again = ReadWorkbook(WriteCompoundFile({{"Workbook", split}}));
    EXPECT_EQ(again->Sheet(0).pictures, book.Sheet(0).pictures);
    EXPECT_TRUE(again->droppedOnOpen.empty());
  }
  // Some writers put a shape's drawing after the OBJ before it in a CONTINUE record.
  {
    std::vector<uint8_t> continued = stream;
    RecordReader walk(continued);
    xls::Record rec;
    int drawings = 0;
    while (walk.Next(rec))
      if (rec.type == rec::kMsoDrawing && ++drawings == 2) {
        StoreU16(&continued[rec.offset], rec::kContinue);
        break;
      }
    ASSERT_EQ(drawings, 2);
    auto again = ReadWorkbook(WriteCompoundFile({{"Workbook", continued}}));
    EXPECT_EQ(again->Sheet(0).pictures, book.Sheet(0).pictures);
    EXPECT_EQ(again->Sheet(0).comments, book.Sheet(0).comments);
  }

  const auto plain = SheetRecords(file, 1);
  EXPECT_TRUE(Bodies(plain, rec::kProtect).empty());
  // GUTS is written for a sheet without groups too, with all sizes and level counts zero, not 17
  // pixels and a count of 1.
  EXPECT_EQ(Bodies(plain, rec::kGuts), (std::vector<std::vector<uint8_t>>{{0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_EQ(LoadU16(Bodies(plain, rec::kWsBool)[0].data()), 0x04C1);
}

}  // namespace
}  // namespace kq::xls
