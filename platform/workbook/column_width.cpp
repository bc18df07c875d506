#include "platform/workbook/column_width.h"

#include <cmath>

namespace kq::workbook {

uint16_t ColumnWidthToFile(double characters) {
  if (characters <= 0) return 0;
  double w = std::trunc((characters * kDigitWidthPixels + 5) / kDigitWidthPixels * 256);
  return static_cast<uint16_t>(std::min(w, 65535.0));
}

double ColumnWidthFromFile(uint16_t width256) {
  if (width256 == 0) return 0;
  constexpr int mdw = kDigitWidthPixels;
  double pixels = std::trunc((256.0 * width256 / 256 + std::trunc(128.0 / mdw)) / 256 * mdw);
  double chars = std::trunc((pixels - 5) / mdw * 100 + 0.5) / 100;
  return chars < 0 ? 0 : chars;
}

double DefaultColumnWidthCharacters(uint16_t defaultCharacters) {
  // The default is padded and rounded up to a multiple of 8 pixels.
  int pixels = defaultCharacters * kDigitWidthPixels + 5;
  pixels = (pixels + 7) / 8 * 8;
  return std::trunc((pixels - 5.0) / kDigitWidthPixels * 100 + 0.5) / 100;
}

}  // namespace kq::workbook
