/*
 * Maps the colours stated in package XML, whether RGB, theme, indexed or automatic, to the
 * 56-colour palette of the workbook model. XmlColour holds a colour as stated, ThemeReader fills
 * the theme's twelve slots, and ColourMapper turns both into palette indexes, repainting unclaimed
 * entries as it goes. Indexed colours have to be claimed before others are resolved, or their
 * entries may be repainted.
 */
#include "platform/xlsx/colours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kq::xlsx {
namespace {

// Gives black for a missing attribute. "FF1F497D" and "1F497D" both give 0x1F497D.
uint32_t ParseHex(const char* text) {
  if (!text) return 0;
  size_t n = std::strlen(text);
  const char* start = n > 6 ? text + n - 6 : text;  // the alpha in front is ignored
  return uint32_t(std::strtoul(start, nullptr, 16)) & 0xFFFFFF;
}

// Changes only the lightness, going through hue, saturation and lightness and back. Black with
// tint 0.5 goes from lightness 0 to 0.5, which is 0x808080; white with tint -0.25 goes from 1 to
// 0.75, which is 0xBFBFBF.
uint32_t ApplyTint(uint32_t rgb, double tint) {
  if (tint == 0) return rgb;
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double h = 0, s = 0, l = (mx + mn) / 2;
  // Greys have no hue, and skipping them avoids dividing by zero.
  if (mx != mn) {
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // Hue is measured in sixths of the circle; adding 6 keeps it from going negative between
    // magenta and red.
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    h /= 6;
  }
  l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
  auto hue = [](double p, double q, double t) {
    // The offsets of a third of a circle for red and blue can leave the range 0 to 1, so the value
    // is wrapped first.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  if (s == 0) {
    r = g = b = l;
  } else {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    r = hue(p, q, h + 1.0 / 3);
    g = hue(p, q, h);
    b = hue(p, q, h - 1.0 / 3);
  }
  // Clamped because a tint outside -1 to 1 can push a channel out of range.
  auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Remembers which slot element it is inside, so that the colour element nested there knows where
// to store its value. Anything outside clrScheme is ignored.
class ThemeReader : public XmlHandler {
 public:
  explicit ThemeReader(ThemeColours& colours) : colours_(colours) {}
  void Start(Ns ns, std::string_view local, const XmlAttributes& a) override {
    if (ns != Ns::DrawingMain) return;
    if (local == "clrScheme") inScheme_ = true;
    if (!inScheme_) return;
    // The position here is the number a theme attribute uses, with light before dark. It must
    // match the order of DefaultThemeColours.
    static constexpr std::string_view kSlots[] = {"lt1", "dk1", "lt2", "dk2", "accent1", "accent2",
                                                  "accent3", "accent4", "accent5", "accent6", "hlink",
                                                  "folHlink"};
    for (size_t i = 0; i < std::size(kSlots); ++i)
      if (local == kSlots[i]) slot_ = int(i);
    if (slot_ < 0) return;
    if (local == "srgbClr") colours_[size_t(slot_)] = ParseHex(a.Find("val"));
    // A system colour is taken from the value last saved with it; without one the slot keeps its
    // default.
    if (local == "sysClr" && a.Find("lastClr")) colours_[size_t(slot_)] = ParseHex(a.Find("lastClr"));
  }
  void End(Ns ns, std::string_view local) override {
    if (ns != Ns::DrawingMain) return;
    if (local == "clrScheme") inScheme_ = false;
    // Closing the colour element itself keeps the slot; closing the slot's own element ends it.
    if (local != "srgbClr" && local != "sysClr" && slot_ >= 0) slot_ = -1;
  }

 private:
  ThemeColours& colours_;
  bool inScheme_ = false;
  int slot_ = -1;
};

}  // namespace

// When several attributes are present, rgb wins over theme, theme over indexed, and indexed over
// auto. The tint is read whatever the kind.
XmlColour XmlColour::FromAttributes(const XmlAttributes& a) {
  XmlColour stated;
  if (const char* t = a.Find("tint")) stated.tint = std::strtod(t, nullptr);
  if (const char* rgb = a.Find("rgb")) {
    stated.kind = Kind::Rgb;
    stated.value = ParseHex(rgb);
  } else if (const char* theme = a.Find("theme")) {
    stated.kind = Kind::Theme;
    stated.value = uint32_t(std::strtoul(theme, nullptr, 10));
  } else if (const char* indexed = a.Find("indexed")) {
    stated.kind = Kind::Indexed;
    stated.value = uint32_t(std::strtoul(indexed, nullptr, 10));
  } else if (const char* automatic = a.Find("auto"); automatic && automatic[0] != '0' && automatic[0] != 'f') {
    stated.kind = Kind::Auto;
  }
  return stated;
}

ThemeColours DefaultThemeColours() {
  return {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
          0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
}

ThemeColours ReadThemeColours(ZipReader& zip, const std::string& part) {
  // Starts from the defaults, so slots the part does not state keep a usable colour.
  ThemeColours colours = DefaultThemeColours();
  ThemeReader reader(colours);  // fills slots by element name, which is index order
  ParseXmlPart(zip, part, reader);
  return colours;
}

void ColourMapper::Claim(const XmlColour& stated) {
  // Indexes 8 to 63 stand for palette entries 0 to 55. A claimed entry is never repainted by
  // Resolve.
  if (stated.kind == XmlColour::Kind::Indexed && stated.value >= 8 && stated.value < 64) claimed_[stated.value - 8] = true;
}

uint32_t ColourMapper::Rgb(const XmlColour& stated) const {
  uint32_t rgb = stated.value;
  // A theme number past the twelve slots counts as black, to which the tint still applies.
  if (stated.kind == XmlColour::Kind::Theme) rgb = stated.value < theme_.size() ? theme_[stated.value] : 0;
  return ApplyTint(rgb, stated.tint);
}

// Returns a palette index from 8 to 63, the special 64 or 65, or `automatic`. An RGB or theme
// colour takes an equal entry first, then repaints an unclaimed one, and settles for the nearest
// only when all are claimed. The result therefore depends on the order of calls.
uint16_t ColourMapper::Resolve(const XmlColour& stated, uint16_t automatic) {
  switch (stated.kind) {
    case XmlColour::Kind::Unset:
    case XmlColour::Kind::Auto:
      return automatic;
    case XmlColour::Kind::Indexed:
      if (stated.value < 8) return uint16_t(stated.value + 8);  // the eight fixed colours open the palette too
      if (stated.value < 64) return uint16_t(stated.value);
      if (stated.value == 64 || stated.value == 65) return uint16_t(stated.value);
      return automatic;
    case XmlColour::Kind::Rgb:
    case XmlColour::Kind::Theme:
      break;
  }
  const uint32_t rgb = Rgb(stated);
  for (size_t i = 0; i < palette_.size(); ++i)
    if (palette_[i] == rgb) {
      // Claimed on a match too, so that a later colour cannot repaint an entry already in use.
      claimed_[i] = true;
      return uint16_t(i + 8);
    }
  // Searches from the end, so the last entries of the palette are given up first.
  for (size_t i = palette_.size(); i-- > 0;) {
    if (claimed_[i]) continue;
    claimed_[i] = true;
    palette_[i] = rgb;
    return uint16_t(i + 8);
  }
  approximated_ = true;
  size_t best = 0;
  // Negative until the first entry is measured. Distance is the sum of the squared channel
  // differences, and on a tie the lower index stays.
  long bestDistance = -1;
  for (size_t i = 0; i < palette_.size(); ++i) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
      long x = long((palette_[i] >> shift) & 0xFF) - long((rgb >> shift) & 0xFF);
      d += x * x;
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return uint16_t(best + 8);
}

}  // namespace kq::xlsx
