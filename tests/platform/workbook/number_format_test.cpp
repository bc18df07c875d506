#include "platform/workbook/number_format.h"

#include <gtest/gtest.h>

#include "platform/workbook/column_width.h"

namespace kq::workbook {
namespace {

TEST(IsDateFormat, DateAndTimeCodesOutsideQuotesAndBrackets) {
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
  struct Case {
    double characters;
    uint16_t file;
  } cases[] = {
      {8.43, 2340}, {10, 2742}, {12, 3254}, {1, 438}, {255, 65462}, {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnWidthToFile(c.characters), c.file) << c.characters;
    EXPECT_DOUBLE_EQ(ColumnWidthFromFile(c.file), c.characters) << c.file;
  }
  EXPECT_DOUBLE_EQ(DefaultColumnWidthCharacters(8), 8.43);
  EXPECT_DOUBLE_EQ(DefaultColumnWidthCharacters(10), 10.71) << "padded to a multiple of 8 pixels";
}

}  // namespace
}  // namespace kq::workbook
