#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kq::workbook {

struct PageSetup {
  uint16_t paperSize = 9;  // 1 Letter, 8 A3, 9 A4, 11 A5, 12 B4, 13 B5
  bool landscape = false;
  uint16_t scale = 100;  // percent, used when fitToPage is false
  bool fitToPage = false;
  uint16_t fitWidth = 1;   // pages across, when fitting
  uint16_t fitHeight = 1;  // pages down, when fitting
  uint16_t horizontalDpi = 600;
  uint16_t verticalDpi = 600;
  uint16_t firstPageNumber = 1;
  bool useFirstPageNumber = false;
  bool blackAndWhite = false;
  bool draft = false;
  bool leftToRight = false;  // page order: over, then down
  uint16_t copies = 1;
  double leftMargin = 0.75;  // inches
  double rightMargin = 0.75;
  double topMargin = 1.0;
  double bottomMargin = 1.0;
  double headerMargin = 0.5;
  double footerMargin = 0.5;
  std::string header;  // Excel's header/footer codes, e.g. "&C&P"
  std::string footer;
  bool centreHorizontally = false;
  bool centreVertically = false;
  bool printGridlines = false;
  bool printHeadings = false;
  bool operator==(const PageSetup&) const = default;
};

}  // namespace kq::workbook
