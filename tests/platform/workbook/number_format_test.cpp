/*
 * Checks which number formats show a date or time, and how column widths convert between
 * characters and the units of the file. The width conversions depend on the pixel width of a digit
 * in the default font, which the last test derives from font name and size. Widths must survive
 * reading and writing back unchanged.
 */
#include "platform/workbook/number_format.h"

#include <gtest/gtest.h>

#include "platform/workbook/column_width.h"

namespace kq::workbook {
namespace {

TEST(IsDateFormat, DateAndTimeCodesOutsideQuotesAndBrackets) {
  // Letters count only where they are codes: the d in [Red], in quotes or after a backslash is
  // none, while the bracketed hours of [h] are. One date section among several is enough.
  struct Case {
    const char* format;
    bool date;
  } cases[] = {
      {"General", false},         {"0", false},           {"0.00", false},
      {"#,##0.00", false},        {"@", false},           {"0.00E+00", false},
      {"[Red]0.00", false},       {"\"d\"0", false},      {"\\d0", false},
      {"0_);(0)", false},         {"0%", false},          {"", false},
      {"yyyy-mm-dd", true},       {"yyyy-m-d", true},     {"m/d/yy", true},
      {"mm\"月\"dd\"日\"", true}, {"h:mm", true},         {"hh:mm:ss", true},
      {"[h]:mm", true},           {"[$-804]yyyy", true},  {"d-mmm", true},
      {"h:mm AM/PM", true},       {"General;yyyy", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDateFormat(c.format), c.date) << c.format;
}

TEST(ColumnWidth, CharactersAndFileUnits) {
  // The file counts 256ths of a digit's width, padding included. Ten characters of 7 pixels with 5
  // pixels of padding give 75 / 7 * 256 = 2742.86, cut to 2742.
  struct Case {
    int digit;
    double characters;
    uint16_t file;
  } cases[] = {
      {7, 8.43, 2340}, {7, 10, 2742},  {7, 12, 3254}, {7, 1, 438},
      {7, 255, 65462}, {7, 0, 0},      {8, 8.38, 2305}, {8, 10, 2720},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnWidthToFile(c.characters, c.digit), c.file) << c.characters;
    EXPECT_DOUBLE_EQ(ColumnWidthFromFile(c.file, c.digit), c.characters) << c.file;
  }
  // Every width of a file from the padding (narrower ones read 0) to 255 characters (wider
  // ones read 255), read and written back, is the same width, for every digit.
  for (int digit = 1; digit <= 32; ++digit) {
    // An int, because a uint16_t would wrap from 65535 to 0 and the loop would not end.
    for (int file = 1; file <= 65535; ++file) {
      const double read = ColumnWidthFromFile(uint16_t(file), digit);
      if (read > 0 && read < kMaxColumnWidth) {
        ASSERT_EQ(ColumnWidthToFile(read, digit), file) << file << " with " << digit << "-pixel digits";
      }
    }
  }
  EXPECT_EQ(ColumnWidthFromFile(65535, 7), kMaxColumnWidth);
  EXPECT_NEAR(ColumnWidthFromFile(1543, 7), 5.3131, 1e-4) << "between pixels: exact";
  // 2048 units are 8 digits or 56 pixels; less the padding, 51 / 7 = 7.2857.
  EXPECT_NEAR(ColumnWidthFromFile(2048, 7), 7.2857, 1e-4) << "7.29 would write back 2049";
  // Eight digits and the padding make 61 pixels, rounded up to 64, and (64 - 5) / 7 is 8.43.
  EXPECT_DOUBLE_EQ(DefaultColumnWidthCharacters(8, 7), 8.43);
  EXPECT_DOUBLE_EQ(DefaultColumnWidthCharacters(10, 7), 10.71) << "padded to a multiple of 8 pixels";
  EXPECT_DOUBLE_EQ(DefaultColumnWidthCharacters(8, 8), 8.38) << "宋体 11's default column";
}

TEST(ColumnWidth, DigitWidthOfTheDefaultFont) {
  auto font = [](const char* name, int points) {
    Font f;
    f.name = name;
    // Twips are twentieths of a point.
    f.heightTwips = static_cast<uint16_t>(points * 20);
    return f;
  };
  EXPECT_EQ(DigitWidthPixels(Font{}), kDigitWidthPixels) << "a new workbook's Arial 10";
  EXPECT_EQ(DigitWidthPixels(font("Calibri", 11)), 7);
  EXPECT_EQ(DigitWidthPixels(font("宋体", 11)), 8);
  EXPECT_EQ(DigitWidthPixels(font("simsun", 11)), 8) << "font names ignore letter case";
  EXPECT_GT(DigitWidthPixels(font("Arial", 20)), DigitWidthPixels(font("Arial", 10)));
  EXPECT_GE(DigitWidthPixels(font("Arial", 1)), 1);
}

}  // namespace
}  // namespace kq::workbook
