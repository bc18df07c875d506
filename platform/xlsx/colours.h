#pragma once
// Colours between the package's forms (ARGB, theme with tint, indexed, automatic) and the
// model's palette indexes. A colour the palette lacks takes a palette slot the file does not
// use by index; once the 56 slots are spent, the nearest colour stands in.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {

// A colour as a package part states it, before it is mapped onto the palette.
struct XmlColour {
  enum class Kind : uint8_t { Unset, Auto, Indexed, Rgb, Theme } kind = Kind::Unset;
  uint32_t value = 0;  // index, 0xRRGGBB or theme number
  double tint = 0;
  static XmlColour FromAttributes(const XmlAttributes& a);
};

// The theme's twelve colours in the order indexes name them: lt1, dk1, lt2, dk2 (the
// swapped pairs), accents 1-6, hyperlink, followed hyperlink.
using ThemeColours = std::array<uint32_t, 12>;
ThemeColours DefaultThemeColours();

class ColourMapper {
 public:
  ColourMapper(std::array<uint32_t, 56>& palette, const ThemeColours& theme)
      : palette_(palette), theme_(theme) {}
  // Slots named by index are kept as the file's palette has them.
  void Claim(const XmlColour& stated);
  // The palette index of `stated`; `automatic` for Unset and Auto.
  uint16_t Resolve(const XmlColour& stated, uint16_t automatic);
  // Whether some colour had to be replaced by the nearest one.
  bool approximated() const { return approximated_; }

 private:
  uint32_t Rgb(const XmlColour& stated) const;
  std::array<uint32_t, 56>& palette_;
  const ThemeColours& theme_;
  std::array<bool, 56> claimed_{};
  bool approximated_ = false;
};

// A theme part's colour scheme, over the default where the part says nothing.
ThemeColours ReadThemeColours(ZipReader& zip, const std::string& part);

}  // namespace kq::xlsx
