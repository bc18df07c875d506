#pragma once
#include <compare>
#include <cstdint>
#include <string>

namespace kq::workbook {

// Colours are palette indexes as BIFF8 keeps them: 8..63 the palette, 64 the system
// foreground ("automatic" for borders and patterns), 0x7FFF automatic for fonts.
inline constexpr uint16_t kAutomaticFontColour = 0x7FFF;
inline constexpr uint16_t kSystemForeground = 64;
inline constexpr uint16_t kSystemBackground = 65;

struct Font {
  std::string name = "Arial";
  uint16_t heightTwips = 200;  // 1/20 point
  uint16_t weight = 400;       // 400 normal, 700 bold
  bool italic = false;
  bool strikeout = false;
  uint8_t underline = 0;    // 0 none, 1 single, 2 double, 0x21 single accounting, 0x22 double acc.
  uint16_t escapement = 0;  // 0 none, 1 superscript, 2 subscript
  uint16_t colour = kAutomaticFontColour;
  uint8_t family = 0;
  uint8_t charset = 0;
  bool operator==(const Font&) const = default;
  auto operator<=>(const Font&) const = default;  // an order for sets and maps of fonts
};

enum class BorderLine : uint8_t {
  None = 0,
  Thin,
  Medium,
  Dashed,
  Dotted,
  Thick,
  Double,
  Hair,
  MediumDashed,
  DashDot,
  MediumDashDot,
  DashDotDot,
  MediumDashDotDot,
  SlantedDashDot
};

struct BorderEdge {
  BorderLine line = BorderLine::None;
  uint16_t colour = kSystemForeground;
  bool operator==(const BorderEdge&) const = default;
};

struct Borders {
  BorderEdge left, right, top, bottom;
  BorderEdge diagonal;
  bool diagonalDown = false;  // top-left to bottom-right
  bool diagonalUp = false;    // bottom-left to top-right
  bool operator==(const Borders&) const = default;
};

struct Fill {
  uint8_t pattern = 0;  // 0 none, 1 solid, 2.. the BIFF8 pattern numbers
  uint16_t foreground = kSystemForeground;
  uint16_t background = kSystemBackground;
  bool operator==(const Fill&) const = default;
};

enum class HorizontalAlign : uint8_t {
  General = 0,
  Left,
  Centre,
  Right,
  Fill,
  Justify,
  CentreAcrossSelection,
  Distributed
};
enum class VerticalAlign : uint8_t { Top = 0, Centre, Bottom, Justify, Distributed };

struct Alignment {
  HorizontalAlign horizontal = HorizontalAlign::General;
  VerticalAlign vertical = VerticalAlign::Bottom;
  bool wrap = false;
  bool shrinkToFit = false;
  uint8_t rotation = 0;  // BIFF8: 0..90 up, 91..180 down, 255 stacked
  uint8_t indent = 0;
  bool operator==(const Alignment&) const = default;
};

struct Protection {
  bool locked = true;
  bool hidden = false;
  bool operator==(const Protection&) const = default;
};

// Everything a cell's format holds. The number format is its text ("General", "0.00",
// "yyyy-mm-dd"); the codec maps it to and from format indexes.
struct CellStyle {
  Font font;
  std::string numberFormat = "General";
  Alignment alignment;
  Borders borders;
  Fill fill;
  Protection protection;
  bool operator==(const CellStyle&) const = default;
};

}  // namespace kq::workbook
