/*
 * Applies font elements one at a time to a font the caller has already filled with defaults, so
 * absent elements change nothing. The colour is handed back as stated, still to be mapped onto the
 * palette.
 */
#include "platform/xlsx/font_properties.h"

#include <algorithm>
#include <cmath>

#include "platform/xlsx/read_context.h"
#include "platform/xlsx/style_names.h"

namespace kq::xlsx {

bool ReadFontProperty(std::string_view local, const XmlAttributes& a, workbook::Font& font, XmlColour& colour) {
  const char* val = a.Find("val");
  if (local == "b") {
    // The element with no val means on, and the model holds bold as a weight.
    font.weight = ParseBool(val, true) ? 700 : 400;
  } else if (local == "i") {
    font.italic = ParseBool(val, true);
  } else if (local == "strike") {
    font.strikeout = ParseBool(val, true);
  } else if (local == "u") {
    std::string_view u = val ? val : "single";
    // An underline name not in the table leaves none.
    font.underline = 0;
    for (const UnderlineName& n : kUnderlineNames)
      if (n.name == u) font.underline = n.code;
  } else if (local == "vertAlign") {
    std::string_view v = val ? val : "";
    font.escapement = v == "superscript" ? 1 : v == "subscript" ? 2 : 0;
  } else if (local == "sz") {
    // Sizes are kept in twentieths of a point: 11 becomes 220, within 1 to 409 points.
    font.heightTwips = uint16_t(std::clamp(std::lround(ParseDouble(val, 11) * 20), 20L, 8180L));
  } else if ((local == "name" || local == "rFont") && val) {
    font.name = val;
  } else if (local == "family") {
    font.family = uint8_t(ParseLong(val, 0, 0, 255));
  } else if (local == "charset") {
    font.charset = uint8_t(ParseLong(val, 0, 0, 255));
  } else if (local == "color") {
    colour = XmlColour::FromAttributes(a);
  } else {
    return false;
  }
  return true;
}

workbook::Font PackageDefaultFont() {
  workbook::Font font;
  font.name = "Calibri";
  font.heightTwips = 220;
  return font;
}

}  // namespace kq::xlsx
