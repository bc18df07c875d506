#include "platform/workbook/column_width.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/basic/ascii_case.h"

namespace kq::workbook {
namespace {

// Fonts whose digits are half an em wide, as in every fixed-pitch CJK font.
constexpr std::string_view kHalfEmFonts[] = {
    "宋体", "SimSun", "新宋体", "NSimSun", "黑体", "SimHei", "仿宋", "FangSong", "仿宋_GB2312",
    "楷体", "KaiTi", "楷体_GB2312", "细明体", "MingLiU", "新细明体", "PMingLiU", "MS Gothic",
    "ＭＳ ゴシック", "MS Mincho", "ＭＳ 明朝", "Gulim", "굴림", "Batang", "바탕", "Dotum", "돋움"};

struct DigitAdvance {
  std::string_view font;
  double em;  // the digit's advance as a fraction of the em
};
constexpr DigitAdvance kAdvances[] = {
    {"Arial", 0.556},  {"Calibri", 0.507},     {"Times New Roman", 0.5}, {"Tahoma", 0.546},
    {"Verdana", 0.636}, {"Courier New", 0.6},  {"Cambria", 0.556},       {"微软雅黑", 0.547},
    {"Microsoft YaHei", 0.547}};

}  // namespace

int DigitWidthPixels(const Font& font) {
  // Windows lays fonts out on whole-pixel ems: 10 points -> 13 pixels, 11 -> 15.
  const double em = std::round(font.heightTwips / 20.0 * 96 / 72);
  for (std::string_view name : kHalfEmFonts)
    if (EqualsIgnoringAsciiCase(font.name, name)) return std::max(1, static_cast<int>(std::ceil(em / 2)));
  double advance = 0.556;  // Arial's, for fonts not listed
  for (const DigitAdvance& a : kAdvances)
    if (EqualsIgnoringAsciiCase(font.name, a.font)) advance = a.em;
  return std::max(1, static_cast<int>(em * advance));
}

uint16_t ColumnWidthToFile(double characters, int digitWidth) {
  if (characters <= 0) return 0;
  // The margin takes up the rounding of a width that came from a file (ColumnWidthFromFile).
  double w = std::trunc((characters * digitWidth + 5) / digitWidth * 256 + 1e-6);
  return static_cast<uint16_t>(std::min(w, 65535.0));
}

double ColumnWidthFromFile(uint16_t width256, int digitWidth) {
  if (width256 == 0) return 0;
  const int mdw = digitWidth;
  // Excel's reading: whole pixels, shown to two decimals ...
  double pixels = std::trunc((256.0 * width256 / 256 + std::trunc(128.0 / mdw)) / 256 * mdw);
  double chars = std::clamp(std::trunc((pixels - 5) / mdw * 100 + 0.5) / 100, 0.0, kMaxColumnWidth);
  if (ColumnWidthToFile(chars, mdw) == width256) return chars;
  // ... unless writing that back would change the width: widths that other writers store
  // between pixels, or Excel's own below the two decimals, read exactly.
  return std::clamp((width256 - 5.0 * 256 / mdw) / 256, 0.0, kMaxColumnWidth);
}

double DefaultColumnWidthCharacters(uint16_t defaultCharacters, int digitWidth) {
  // The default is padded and rounded up to a multiple of 8 pixels.
  int pixels = defaultCharacters * digitWidth + 5;
  pixels = (pixels + 7) / 8 * 8;
  return std::trunc((pixels - 5.0) / digitWidth * 100 + 0.5) / 100;
}

}  // namespace kq::workbook
