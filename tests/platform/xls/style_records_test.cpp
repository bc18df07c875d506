/*
 * Checks the byte layout of font and cell format records, and the table of built-in number
 * formats. Fonts are compared with bytes written out by hand, so an encoder and a reader that
 * share a mistake cannot agree with each other unnoticed. Format records are mostly checked by a
 * round trip, with the flag words and the fill also read straight from the encoded bytes.
 */
#include "platform/xls/style_records.h"

#include <gtest/gtest.h>

#include "platform/xls/byte_order.h"
#include "platform/workbook/builtin_number_formats.h"

namespace kq::xls {
namespace {

TEST(StyleRecords, FontBytes) {
  workbook::Font f;
  f.name = "Arial";
  f.heightTwips = 240;
  f.weight = 700;
  f.italic = true;
  f.underline = 1;
  f.colour = 10;
  std::vector<uint8_t> bytes = EncodeFont(f);
  // Words are little-endian: 0xF0 0x00 is the height 240 and 0xBC 0x02 the weight 700. 0x05 counts
  // the characters, and the 0x00 after it says they take one byte each.
  const std::vector<uint8_t> expected = {0xF0, 0x00, 0x02, 0x00, 0x0A, 0x00, 0xBC, 0x02, 0x00, 0x00,
                                         0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 'A', 'r', 'i', 'a', 'l'};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(ReadFont(bytes), f);
}

// Each case changes a few fields of a default record, yet nearly the whole record is compared. A
// value that spills into its neighbour's bits therefore shows up as a change in a field the case
// did not set.
TEST(StyleRecords, EachXfFieldRoundTripsInItsOwnBits) {
  struct Case {
    const char* what;
    std::function<void(XfRecord&)> set;
  } cases[] = {
      {"font and format",
       [](XfRecord& x) {
         x.font = 6;
         x.format = 164;
       }},
      {"unlocked, hidden",
       [](XfRecord& x) {
         x.protection = {false, true};
       }},
      {"horizontal",
       [](XfRecord& x) { x.alignment.horizontal = workbook::HorizontalAlign::Distributed; }},
      {"vertical", [](XfRecord& x) { x.alignment.vertical = workbook::VerticalAlign::Justify; }},
      {"wrap", [](XfRecord& x) { x.alignment.wrap = true; }},
      {"rotation", [](XfRecord& x) { x.alignment.rotation = 255; }},
      {"indent and shrink",
       [](XfRecord& x) {
         // 15 sets all four bits of the indent, so a mask that is too narrow or a wrong shift
         // loses part of it.
         x.alignment.indent = 15;
         x.alignment.shrinkToFit = true;
       }},
      {"left",
       [](XfRecord& x) {
         x.borders.left = {workbook::BorderLine::Thick, 10};
       }},
      {"right",
       [](XfRecord& x) {
         x.borders.right = {workbook::BorderLine::SlantedDashDot, 63};
       }},
      {"top",
       [](XfRecord& x) {
         x.borders.top = {workbook::BorderLine::Hair, 12};
       }},
      {"bottom",
       [](XfRecord& x) {
         // 127 sets all seven bits of the colour.
         x.borders.bottom = {workbook::BorderLine::Double, 127};
       }},
      {"diagonal",
       [](XfRecord& x) {
         x.borders.diagonal = {workbook::BorderLine::Dotted, 20};
         x.borders.diagonalDown = true;
         x.borders.diagonalUp = true;
       }},
      {"fill",
       [](XfRecord& x) {
         x.fill = {18, 13, 9};
       }},
  };
  for (const Case& c : cases) {
    XfRecord x;
    c.set(x);
    std::vector<uint8_t> bytes = EncodeXf(x);
    // An assertion, so that a record of the wrong size is not handed to the reader.
    ASSERT_EQ(bytes.size(), 20u);
    XfRecord back = ReadXf(bytes);
    EXPECT_EQ(back.font, x.font) << c.what;
    EXPECT_EQ(back.format, x.format) << c.what;
    EXPECT_EQ(back.alignment, x.alignment) << c.what;
    EXPECT_EQ(back.borders, x.borders) << c.what;
    EXPECT_EQ(back.fill, x.fill) << c.what;
    EXPECT_EQ(back.protection, x.protection) << c.what;
  }
}

TEST(StyleRecords, StyleAndCellXfFlags) {
  XfRecord style;
  style.isStyle = true;
  std::vector<uint8_t> s = EncodeXf(style);
  // 0xFFF << 4 is 0xFFF0; adding 4 for a style and 1 for locked gives 0xFFF5.
  EXPECT_EQ(LoadU16(&s[4]), 0xFFF5);  // locked, style XF, parent 0xFFF
  EXPECT_EQ(s[9], 0x00);
  XfRecord cell;
  std::vector<uint8_t> c = EncodeXf(cell);
  EXPECT_EQ(LoadU16(&c[4]), 0x0001);  // locked, parent XF 0
  EXPECT_EQ(c[9], 0xFC);              // every attribute its own
  // Solid yellow fill: pattern in the top 6 bits of the second border word.
  cell.fill = {1, 13, 64};
  c = EncodeXf(cell);
  EXPECT_EQ(LoadU32(&c[14]) >> 26, 1u);
  // The foreground takes the low 7 bits and the background the next ones: 13 + 64 * 128 = 8205.
  EXPECT_EQ(LoadU16(&c[18]), 13 | (64 << 7));
}

TEST(NumberFormats, BuiltinsByTextAndIndex) {
  EXPECT_EQ(workbook::BuiltinNumberFormatIndex("General"), 0);
  EXPECT_EQ(workbook::BuiltinNumberFormatIndex("0.00%"), 10);
  EXPECT_EQ(workbook::BuiltinNumberFormatIndex("@"), 49);
  EXPECT_EQ(workbook::BuiltinNumberFormatIndex("yyyy-mm-dd"), std::nullopt);
  // Currency formats depend on the locale: never written by index.
  EXPECT_EQ(workbook::BuiltinNumberFormat(5), std::nullopt);
  EXPECT_EQ(workbook::BuiltinNumberFormat(14), "m/d/yy");
  for (uint16_t i = 0; i < 50; ++i) {
    auto text = workbook::BuiltinNumberFormat(i);
    // An index without a text, such as 5, is skipped. 37 to 40 are left out too: their texts are
    // not required to lead back to the same index.
    if (text && (i < 37 || i > 40)) {
      EXPECT_EQ(workbook::BuiltinNumberFormatIndex(*text), i) << *text;
    }
  }
}

}  // namespace
}  // namespace kq::xls
