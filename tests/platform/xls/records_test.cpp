#include <gtest/gtest.h>

#include "platform/xls/byte_order.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_reader.h"
#include "platform/xls/record_writer.h"
#include "platform/xls/rk_number.h"
#include "platform/xls/shared_strings.h"

namespace kq::xls {
namespace {

TEST(Records, LongDataContinuesAndReadsBackWhole) {
  std::vector<uint8_t> stream;
  RecordWriter w(stream);
  std::vector<uint8_t> data(20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13);
  w.Write(0x0018, data);
  w.Write(rec::kEof, {});
  // 8224 + 8224 + 3552 bytes: the first as NAME, then two CONTINUE.
  EXPECT_EQ(LoadU16(&stream[0]), 0x0018);
  EXPECT_EQ(LoadU16(&stream[2]), 8224);
  EXPECT_EQ(LoadU16(&stream[4 + 8224]), rec::kContinue);
  EXPECT_EQ(LoadU16(&stream[8 + 2 * 8224]), rec::kContinue);
  EXPECT_EQ(LoadU16(&stream[8 + 2 * 8224 + 2]), 20000 - 2 * 8224);
  RecordReader r(stream);
  Record rec;
  ASSERT_TRUE(r.Next(rec));
  EXPECT_EQ(rec.type, 0x0018);
  EXPECT_EQ(rec.data, data);
  EXPECT_EQ(rec.continueStarts, (std::vector<size_t>{8224, 16448}));
  ASSERT_TRUE(r.Next(rec));
  EXPECT_EQ(rec.type, rec::kEof);
  EXPECT_FALSE(r.Next(rec));
}

TEST(Records, ZeroPaddingEndsTheStreamAndTruncationIsAnError) {
  std::vector<uint8_t> stream;
  RecordWriter w(stream);
  const uint8_t two[2] = {1, 2};
  w.Write(0x0042, two);
  stream.resize(stream.size() + 100, 0);
  RecordReader r(stream);
  Record rec;
  EXPECT_TRUE(r.Next(rec));
  EXPECT_FALSE(r.Next(rec));

  std::vector<uint8_t> cut = {0x42, 0x00, 0x10, 0x00, 1, 2};
  RecordReader bad(cut);
  try {
    bad.Next(rec);
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "record 0x0042 at offset 0 runs past the end of the stream");
  }
}

TEST(RkNumbers, EncodesExactlyWhatItCanAndDecodesAllFourForms) {
  struct Case {
    double value;
    bool rk;
  } cases[] = {{0, true},      {1, true},          {-3, true},        {536870911, true},
               {-536870912, true}, {536870913, false}, {0.5, true},       {12.5, true},
               {0.1, false},   {1234.5678, false}, {1e100, false},    {-2.75, true}};
  for (const Case& c : cases) {
    auto rk = EncodeRk(c.value);
    EXPECT_EQ(rk.has_value(), c.rk) << c.value;
    if (rk) {
      EXPECT_EQ(DecodeRk(*rk), c.value) << c.value;
    }
  }
  EXPECT_EQ(DecodeRk(0x00000003 | (1234 << 2)), 12.34);  // integer / 100
  EXPECT_EQ(DecodeRk(0x3FF00001), 0.01);                 // 1.0 / 100
  EXPECT_EQ(DecodeRk(uint32_t(-5) << 2 | 2), -5.0);
}

// SST pieces as records, read back through RecordReader as a reader of a file would.
Record AsRecord(const std::vector<std::vector<uint8_t>>& pieces) {
  std::vector<uint8_t> stream;
  RecordWriter(stream).Pieces(rec::kSst, pieces);
  RecordReader r(stream);
  Record out;
  EXPECT_TRUE(r.Next(out));
  return out;
}

std::vector<SharedString> Plain(const std::vector<std::string>& texts) {
  std::vector<SharedString> out;
  for (const std::string& t : texts) out.push_back({t, {}});
  return out;
}

TEST(SharedStrings, LongStringsSplitWithAFlagsByteAndReadBack) {
  std::vector<std::string> strings;
  for (int i = 0; i < 40; ++i) strings.push_back(std::string(700 + i * 37, char('a' + i % 26)));
  strings.push_back(std::string(20000, 'z'));  // spans three records
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "\xE4\xB8\xAD";  // 中, two bytes a character
  strings.push_back(wide);
  strings.push_back("");
  SharedStringsWriter writer(Plain(strings), 99);
  const auto& pieces = writer.pieces();
  ASSERT_GT(pieces.size(), 3u);
  for (const auto& p : pieces) EXPECT_LE(p.size(), rec::kMaxData);
  Record sst = AsRecord(pieces);
  EXPECT_EQ(LoadU32(&sst.data[0]), 99u);
  EXPECT_EQ(LoadU32(&sst.data[4]), strings.size());
  EXPECT_EQ(ReadSharedStrings(sst), Plain(strings));
}

TEST(SharedStrings, HeaderAndFirstCharacterAreNeverSplit) {
  // Fill the first record to 2 bytes short of full, so the next string cannot start there.
  size_t firstLength = rec::kMaxData - 8 - 3 - 2;
  std::vector<std::string> strings = {std::string(firstLength, 'x'), "next"};
  SharedStringsWriter writer(Plain(strings), 2);
  ASSERT_EQ(writer.pieces().size(), 2u);
  EXPECT_EQ(writer.pieces()[0].size(), rec::kMaxData - 2);
  // The second record starts with the string's header, not a flags byte.
  const auto& second = writer.pieces()[1];
  EXPECT_EQ(LoadU16(&second[0]), 4);
  EXPECT_EQ(second[2], 0x00);
  EXPECT_EQ(ReadSharedStrings(AsRecord(writer.pieces())), Plain(strings));
}

TEST(SharedStrings, ContinuationMayChangeWidthAndRunsGoOnAcrossRecords) {
  // As Excel writes: a compressed start, then the rest in UTF-16 after a flags byte 0x01;
  // then a rich string whose runs straddle the next boundary.
  std::vector<std::vector<uint8_t>> pieces(3);
  ByteWriter a(pieces[0]);
  a.U32(2);
  a.U32(2);
  a.U16(5);
  a.U8(0x00);
  for (char c : std::string("ab")) a.U8(uint8_t(c));
  ByteWriter b(pieces[1]);
  b.U8(0x01);
  for (char16_t c : std::u16string(u"c\u4E2Dd")) b.U16(uint16_t(c));
  b.U16(2);     // next string: 2 characters
  b.U8(0x08);   // rich, compressed
  b.U16(2);     // two runs, 8 bytes
  b.U8('O');
  b.U8('K');
  b.U16(0);
  b.U16(1);
  ByteWriter c(pieces[2]);
  c.U16(1);  // the rest of the runs: no flags byte before them
  c.U16(2);
  SharedStringsWriter unused({}, 0);
  (void)unused;
  auto strings = ReadSharedStrings(AsRecord(pieces));
  EXPECT_EQ(strings, (std::vector<SharedString>{{"abc\xE4\xB8\xAD" "d", {}},
                                                {"OK", {{0, 1}, {1, 2}}}}));
}

TEST(SharedStrings, ContinuationHoldingOnlyAFlagsByteAndAZeroCount) {
  // Seen in real files: a CONTINUE with nothing but the flags byte, the characters in the
  // next one after its own flags byte; and a unique count left at zero.
  std::vector<std::vector<uint8_t>> pieces(3);
  ByteWriter a(pieces[0]);
  a.U32(0);
  a.U32(0);
  a.U16(3);
  a.U8(0x00);
  a.U8('a');
  pieces[1] = {0x01};
  ByteWriter c(pieces[2]);
  c.U8(0x00);
  c.U8('b');
  c.U8('c');
  c.U16(1);
  c.U8(0x00);
  c.U8('d');
  EXPECT_EQ(ReadSharedStrings(AsRecord(pieces)), Plain({"abc", "d"}));
}

// A formula's text result: the STRING record goes on in CONTINUE records by the SST's rules.
TEST(StringRecords, ContinuationsStartWithAFlagsByteBothWays) {
  // As Excel writes it: compressed characters, then UTF-16 ones after a flags byte 0x01.
  std::vector<std::vector<uint8_t>> pieces(2);
  ByteWriter a(pieces[0]);
  a.U16(4);
  a.U8(0x00);
  a.U8('a');
  a.U8('b');
  ByteWriter b(pieces[1]);
  b.U8(0x01);
  b.U16(0x4E2D);
  b.U16('c');
  EXPECT_EQ(ReadStringRecord(AsRecord(pieces)), "ab\xE4\xB8\xAD" "c");

  for (size_t length : {size_t(8221), size_t(8222), size_t(20000)}) {
    std::string latin(length, 'q');
    std::string wide;
    for (size_t i = 0; i < length / 2; ++i) wide += "\xE6\x96\x87";
    for (const std::string& text : {latin, wide}) {
      auto written = StringRecordPieces(text);
      for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_LE(written[i].size(), rec::kMaxData);
        if (i > 0) {
          EXPECT_EQ(written[i][0], text == latin ? 0x00 : 0x01) << "flags byte of piece " << i;
        }
      }
      size_t bytes = text == latin ? length : 2 * (length / 2);
      EXPECT_EQ(written.size() > 1, 3 + bytes > rec::kMaxData) << length;
      EXPECT_EQ(ReadStringRecord(AsRecord(written)), text) << length;
    }
  }
}

TEST(StringRecords, TruncatedOrOverlongTextsAreErrors) {
  std::vector<std::vector<uint8_t>> pieces(1);
  ByteWriter a(pieces[0]);
  a.U16(10);
  a.U8(0x00);
  a.U8('x');
  EXPECT_THROW(ReadStringRecord(AsRecord(pieces)), FormatError);
  EXPECT_NO_THROW(StringRecordPieces(std::string(kMaxCellChars, 'x')));
  EXPECT_THROW(StringRecordPieces(std::string(kMaxCellChars + 1, 'x')), FormatError);
}

TEST(SharedStrings, TruncatedTableIsAnError) {
  std::vector<std::vector<uint8_t>> pieces(1);
  ByteWriter a(pieces[0]);
  a.U32(1);
  a.U32(1);
  a.U16(50);
  a.U8(0);
  a.U8('x');
  EXPECT_THROW(ReadSharedStrings(AsRecord(pieces)), FormatError);
}

TEST(SharedStrings, ExtSstPointsAtEachBucketsFirstString) {
  std::vector<std::string> strings;
  for (int i = 0; i < 3000; ++i) strings.push_back("string number " + std::to_string(i));
  SharedStringsWriter writer(Plain(strings), 3000);
  const size_t at = 1000;  // where the SST record starts in the stream
  std::vector<uint8_t> stream(at, 0);
  RecordWriter(stream).Pieces(rec::kSst, writer.pieces());
  std::vector<uint8_t> ext = writer.ExtSst(at);
  uint16_t bucket = LoadU16(&ext[0]);
  EXPECT_EQ(bucket, 8);
  size_t buckets = (ext.size() - 2) / 8;
  EXPECT_EQ(buckets, (strings.size() + bucket - 1) / bucket);
  for (size_t k = 0; k < buckets; ++k) {
    uint32_t offset = LoadU32(&ext[2 + 8 * k]);
    uint16_t inRecord = LoadU16(&ext[2 + 8 * k + 4]);
    const std::string& s = strings[k * bucket];
    ASSERT_LT(offset + 4u, stream.size());
    // The string's header and first character; the rest may continue in the next record.
    EXPECT_EQ(LoadU16(&stream[offset]), s.size()) << k;
    EXPECT_EQ(stream[offset + 2], 0x00) << k;
    EXPECT_EQ(stream[offset + 3], uint8_t(s[0])) << k;
    // The offset inside the record counts from the record's header.
    uint16_t type = LoadU16(&stream[offset - inRecord]);
    EXPECT_TRUE(type == rec::kSst || type == rec::kContinue) << k;
  }
}

}  // namespace
}  // namespace kq::xls
