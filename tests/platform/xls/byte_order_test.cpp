/*
 * Pins down the byte layout of stored numbers, low byte first, and the writer and bounds-checked
 * reader that work on it. Stored bytes are compared as well as the value read back, since a store
 * and a load that were wrong in the same way would still round-trip. The later tests cover
 * conversions between UTF-8, UTF-16 and Latin-1, where damaged input turns into U+FFFD instead of
 * an error.
 */
#include "platform/xls/byte_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/xls/unicode_text.h"

namespace kq::xls {
namespace {

TEST(ByteOrder, EverySixteenBitValueRoundTripsLowByteFirst) {
  // The counter is wider than the values under test: a uint16_t would wrap from 0xFFFF to 0 and
  // the loop would not end.
  for (uint32_t v = 0; v <= 0xFFFF; ++v) {
    uint8_t b[2];
    StoreU16(b, uint16_t(v));
    ASSERT_EQ(b[0], v & 0xFF);
    ASSERT_EQ(b[1], v >> 8);
    ASSERT_EQ(LoadU16(b), v);
  }
}

TEST(ByteOrder, ThirtyTwoBitValuesRoundTripForEveryBytePosition) {
  // Each byte position with every byte value, the others zero and all ones.
  for (int pos = 0; pos < 4; ++pos)
    for (uint32_t byte = 0; byte < 256; ++byte)
      for (uint32_t fill : {0u, 0xFFFFFFFFu}) {
        // Clears one byte of the fill and puts the tested one there: position 1, byte 0x12 and a
        // fill of ones give 0xFFFF12FF.
        uint32_t v = (fill & ~(0xFFu << (8 * pos))) | (byte << (8 * pos));
        uint8_t b[4];
        StoreU32(b, v);
        ASSERT_EQ(b[pos], byte);
        ASSERT_EQ(LoadU32(b), v);
      }
}

TEST(ByteOrder, SixtyFourBitAndDoubleLayout) {
  uint8_t b[8];
  StoreU64(b, 0x0102030405060708ull);
  const uint8_t expected[8] = {8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(0, memcmp(b, expected, 8));
  EXPECT_EQ(LoadU64(b), 0x0102030405060708ull);
  // 1.0 is 3FF0000000000000: the sign and exponent byte comes last.
  StoreF64(b, 1.0);
  const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(0, memcmp(b, one, 8));
  for (double v : {0.0, -0.0, 1e-310, -2.5, 1e308, std::numeric_limits<double>::infinity()}) {
    StoreF64(b, v);
    double back = LoadF64(b);
    // -0.0 == 0.0 holds, so the value comparison alone would miss a lost sign.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
    EXPECT_EQ(back, v);
  }
  StoreF64(b, std::nan(""));
  EXPECT_TRUE(std::isnan(LoadF64(b)));
}

TEST(ByteOrder, WriterAppendsAndReaderReadsBack) {
  std::vector<uint8_t> out = {0xAA};
  ByteWriter w(out);
  w.U8(1);
  w.U16(0x0203);
  w.U32(0x04050607);
  w.F64(-1.5);
  w.Zeros(2);
  ASSERT_EQ(out.size(), 1u + 1 + 2 + 4 + 8 + 2);
  ByteReader r(out, "test data");
  EXPECT_EQ(r.U8(), 0xAA);
  EXPECT_EQ(r.U8(), 1);
  EXPECT_EQ(r.U16(), 0x0203);
  EXPECT_EQ(r.U32(), 0x04050607u);
  EXPECT_EQ(r.F64(), -1.5);
  EXPECT_EQ(r.remaining(), 2u);
  r.Skip(2);
  EXPECT_TRUE(r.AtEnd());
}

TEST(ByteOrder, ReadingPastTheEndNamesWhatAndWhere) {
  const uint8_t data[3] = {1, 2, 3};
  // The third argument is added to offsets in messages only: the failed read at position 2 is
  // reported at 102, while position() stays 2.
  ByteReader r(data, "XF record", 100);
  r.U16();
  try {
    r.U16();
    FAIL() << "no error";
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "XF record is truncated: 2 bytes needed at offset 102, 1 left");
  }
  EXPECT_EQ(r.position(), 2u);  // a failed read consumes nothing
  // Position 2 plus this count wraps round to 1, so a check that added the two would let the read
  // through.
  EXPECT_THROW(r.Bytes(size_t(-1)), FormatError);
  EXPECT_THROW(r.Skip(2), FormatError);
  EXPECT_EQ(r.U8(), 3);
}

TEST(UnicodeText, Utf8AndUtf16LeRoundTripIncludingSurrogatePairs) {
  const std::string text = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // A é 中 😀
  std::u16string units = Utf8ToUtf16(text);
  ASSERT_EQ(units.size(), 5u);
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, go onto 0xD800 and its lower ten,
  // 0x200, onto 0xDC00.
  EXPECT_EQ(units[3], 0xD83D);
  EXPECT_EQ(units[4], 0xDE00);
  std::vector<uint8_t> le;
  for (char16_t c : units) {
    le.push_back(uint8_t(c));
    le.push_back(uint8_t(c >> 8));
  }
  EXPECT_EQ(Utf16LeToUtf8(le), text);
  EXPECT_FALSE(FitsLatin1(units));
  EXPECT_TRUE(FitsLatin1(Utf8ToUtf16("caf\xC3\xA9")));
}

TEST(UnicodeText, DamagedInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFD" "b"},
      {"\xC3", u"\uFFFD"},                      // cut short
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate in UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.utf8;
  const uint8_t lone[] = {0x3D, 0xD8, 0x41, 0x00};  // high surrogate, then 'A'
  // Only the lone surrogate is replaced; the unit after it is no low surrogate and must survive as
  // a character of its own.
  EXPECT_EQ(Utf16LeToUtf8(lone), "\xEF\xBF\xBD" "A");
  const uint8_t latin1[] = {0x41, 0xE9, 0xFF};
  EXPECT_EQ(Latin1ToUtf8(latin1), "A\xC3\xA9\xC3\xBF");
}

}  // namespace
}  // namespace kq::xls
