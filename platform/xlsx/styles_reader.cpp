// styles.xml into the workbook's style table: every cell format of the file becomes a
// model style, the first of them the default.
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "platform/workbook/builtin_number_formats.h"
#include "platform/xlsx/colours.h"
#include "platform/xlsx/font_properties.h"
#include "platform/xlsx/read_context.h"
#include "platform/xlsx/style_names.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

using workbook::CellStyle;

// Collects the tables of styles.xml first and turns them into model styles afterwards. Start
// routes each element by its section to a handler that fills the last entry of fonts_, fills_,
// borders_, xfs_ or dxfs_, with colours left unresolved. Finish then builds the ColourMapper from
// palette and theme, resolves the colours and combines the entries each xf refers to. The results
// go into the ReadContext as xfStyles and dxfs, both in file order. ReadStyles keeps the order
// this needs: parse, theme, Finish.
struct RawFont {
  workbook::Font font;
  XmlColour colour;
};
struct RawEdge {
  workbook::BorderLine line = workbook::BorderLine::None;
  XmlColour colour;
};
struct RawBorder {
  RawEdge left, right, top, bottom, diagonal;
  bool down = false, up = false;
};
struct RawFill {
  uint8_t pattern = 0;
  XmlColour fg, bg;
};
// Keeps "absent" apart from "switched off": a b element with val 0 gives hasBold true and bold
// false, so Finish sets bold to false, while without the element it leaves bold unset.
struct RawDxf {
  std::optional<RawFont> font;  // only what the dxf names
  bool bold = false, italic = false, strike = false, hasBold = false, hasItalic = false, hasStrike = false;
  std::optional<uint8_t> underline;
  std::optional<XmlColour> fill;
  std::optional<RawBorder> border;
};

// Indexes into the other tables as read; Finish checks them against the table sizes.
struct RawXf {
  long numFmt = 0, font = 0, fill = 0, border = 0;
  workbook::Alignment alignment;
  workbook::Protection protection;
};

class StylesReader : public XmlHandler {
 public:
  explicit StylesReader(ReadContext& ctx) : ctx_(ctx) {}

  void Start(Ns ns, std::string_view local, const XmlAttributes& a) override {
    if (ns != Ns::Main) return;
    if (local == "numFmt") {
      const char* code = a.Find("formatCode");
      // A repeated id keeps its last code, and a missing code reads as General.
      formats_[ParseLong(a.Find("numFmtId"), -1, -1, 100000)] = code ? code : "General";
    } else if (local == "fonts" || local == "fills" || local == "borders" || local == "cellXfs" ||
               local == "cellStyleXfs" || local == "dxfs" || local == "colors") {
      // cellStyleXfs is noted as a section so that its xf elements are not taken for those of
      // cellXfs; no branch below handles them.
      section_ = std::string(local);
    } else if (section_ == "fonts") {
      FontElement(local, a);
    } else if (section_ == "fills") {
      FillElement(local, a);
    } else if (section_ == "borders") {
      BorderElement(local, a);
    } else if (section_ == "cellXfs") {
      XfElement(local, a);
    } else if (section_ == "dxfs") {
      DxfElement(local, a);
    } else if (section_ == "colors" && local == "rgbColor") {
      // The entries carry no numbers, so a colour's position in the list is its index.
      indexedColours_.push_back(XmlColour::FromAttributes(a).value);
    }
  }

  void End(Ns ns, std::string_view local) override {
    if (ns != Ns::Main) return;
    if (local == section_) section_ = {};
    if (local == "border") inBorder_ = false;
    // DxfElement reaches into d.font and d.border going by dxfPart_ alone, so a name carried over
    // into the next dxf would meet an empty optional.
    if (local == "dxf") dxfPart_.clear();
    // Any end tag clears the edges, which is late enough because a colour is a child of its edge.
    // The pointers lead into borders_ and dxfs_, whose entries move when the vectors grow, so they
    // must not last into the next entry.
    edge_ = dxfEdge_ = nullptr;
  }

  void Finish() {
    workbook::Workbook& book = *ctx_.book;
    // A palette of the file's own replaces the default's slots 8..63.
    if (indexedColours_.size() > 8)
      for (size_t i = 8; i < indexedColours_.size() && i < 64; ++i) book.palette[i - 8] = indexedColours_[i];
    // The file's own palette has to be in place by now: its slot 8 is palette[0] and slot 63 is
    // palette[55].
    ctx_.colours = std::make_unique<ColourMapper>(book.palette, ctx_.theme);
    ColourMapper& colours = *ctx_.colours;
    // Fonts, fills and borders claim their colours before anything is resolved, including entries
    // no xf uses. The dxf colours make no claim and are just resolved.
    for (const RawFont& f : fonts_) colours.Claim(f.colour);
    for (const RawFill& f : fills_) colours.Claim(f.fg), colours.Claim(f.bg);
    for (const RawBorder& b : borders_)
      for (const RawEdge* e : {&b.left, &b.right, &b.top, &b.bottom, &b.diagonal}) colours.Claim(e->colour);

    // styles[0] is used below, so there must be at least one xf; an empty one points at entry 0 of
    // each table.
    if (xfs_.empty()) xfs_.emplace_back();
    std::vector<CellStyle> styles;
    for (const RawXf& x : xfs_) {
      CellStyle s;
      // An index past the table falls back to the first font: with 3 fonts, fontId 7 gives
      // fonts_[0].
      if (x.font >= 0 && size_t(x.font) < fonts_.size()) {
        s.font = fonts_[size_t(x.font)].font;
        s.font.colour = colours.Resolve(fonts_[size_t(x.font)].colour, workbook::kAutomaticFontColour);
      } else if (!fonts_.empty()) {
        s.font = fonts_[0].font;
        s.font.colour = colours.Resolve(fonts_[0].colour, workbook::kAutomaticFontColour);
      } else {
        s.font = PackageDefaultFont();  // what readers show for a package without fonts
      }
      // Fills 0 and 1 are "none" and "gray125" whatever they hold.
      if (x.fill >= 2 && size_t(x.fill) < fills_.size()) {
        const RawFill& f = fills_[size_t(x.fill)];
        s.fill.pattern = f.pattern;
        s.fill.foreground = colours.Resolve(f.fg, workbook::kSystemForeground);
        s.fill.background = colours.Resolve(f.bg, workbook::kSystemBackground);
      } else if (x.fill == 1) {
        // 17 is the position of gray125 in kPatternNames.
        s.fill.pattern = 17;
      }
      if (x.border >= 0 && size_t(x.border) < borders_.size()) {
        const RawBorder& b = borders_[size_t(x.border)];
        auto edge = [&](const RawEdge& e) {
          return workbook::BorderEdge{e.line, colours.Resolve(e.colour, workbook::kSystemForeground)};
        };
        s.borders.left = edge(b.left);
        s.borders.right = edge(b.right);
        s.borders.top = edge(b.top);
        s.borders.bottom = edge(b.bottom);
        s.borders.diagonal = edge(b.diagonal);
        s.borders.diagonalDown = b.down;
        s.borders.diagonalUp = b.up;
      }
      // The file's own codes win over built-in ones with the same id. The clamp keeps a large id
      // from wrapping in uint16_t: 65700 would otherwise be looked up as 164.
      if (auto it = formats_.find(x.numFmt); it != formats_.end()) {
        s.numberFormat = it->second;
      } else if (auto builtin = workbook::BuiltinNumberFormat(uint16_t(std::clamp(x.numFmt, 0L, 65535L)))) {
        s.numberFormat = *builtin;
      } else {
        // Ids the locale decides (currency, East Asian dates): the nearest fixed meaning.
        s.numberFormat = x.numFmt >= 27 && x.numFmt <= 36 ? "m/d/yy" : x.numFmt >= 5 && x.numFmt <= 8 ? "#,##0.00" : "General";
        ctx_.Drop("number format " + std::to_string(x.numFmt) + ", whose meaning depends on the locale, read as \"" +
                  s.numberFormat + "\"");
      }
      s.alignment = x.alignment;
      s.protection = x.protection;
      styles.push_back(std::move(s));
    }
    for (const RawDxf& d : dxfs_) {
      workbook::DifferentialStyle s;
      if (d.hasBold) s.bold = d.bold;
      if (d.hasItalic) s.italic = d.italic;
      if (d.hasStrike) s.strikeout = d.strike;
      s.underline = d.underline;
      // A dxf font that names no colour must leave fontColour unset, or the automatic colour would
      // be imposed on the cell.
      if (d.font && d.font->colour.kind != XmlColour::Kind::Unset)
        s.fontColour = colours.Resolve(d.font->colour, workbook::kAutomaticFontColour);
      if (d.fill) {
        workbook::Fill f;
        // Pattern 1 is solid, which shows the foreground, so the one colour of the dxf goes there.
        f.pattern = 1;
        f.foreground = colours.Resolve(*d.fill, workbook::kSystemForeground);
        s.fill = f;
      }
      if (d.border) {
        auto edge = [&](const RawEdge& e) {
          return workbook::BorderEdge{e.line, colours.Resolve(e.colour, workbook::kSystemForeground)};
        };
        workbook::Borders b;
        b.left = edge(d.border->left);
        b.right = edge(d.border->right);
        b.top = edge(d.border->top);
        b.bottom = edge(d.border->bottom);
        s.borders = b;
      }
      ctx_.dxfs.push_back(std::move(s));
    }
    if (colours.approximated()) ctx_.Drop("colours beyond the 56 of the palette (shown as the nearest)");
    // xfStyles gets one entry per xf in file order, so an xf's index finds its style directly,
    // even where two xfs are alike.
    book.styles.SetDefault(styles[0]);
    ctx_.xfStyles.reserve(styles.size());
    for (const CellStyle& s : styles) ctx_.xfStyles.push_back(book.styles.Intern(s));
  }

 private:
  void DxfElement(std::string_view local, const XmlAttributes& a) {
    if (local == "dxf") {
      dxfs_.emplace_back();
      return;
    }
    if (dxfs_.empty()) return;
    RawDxf& d = dxfs_.back();
    const char* val = a.Find("val");
    if (local == "font" || local == "fill" || local == "border") {
      // Opening a font or border also creates it in the dxf, so its children can be stored while
      // dxfPart_ names it.
      dxfPart_ = std::string(local);
      if (local == "font") d.font.emplace();
      if (local == "border") d.border.emplace();
      return;
    }
    if (dxfPart_ == "font") {
      if (local == "b") d.hasBold = true, d.bold = ParseBool(val, true);
      else if (local == "i") d.hasItalic = true, d.italic = ParseBool(val, true);
      else if (local == "strike") d.hasStrike = true, d.strike = ParseBool(val, true);
      else if (local == "u") {
        std::string_view u = val ? val : "single";
        // A name outside the table, "none" among them, leaves 0. The optional is then set, which
        // means no underline rather than unspecified.
        d.underline = 0;
        for (const UnderlineName& n : kUnderlineNames)
          if (n.name == u) d.underline = n.code;
      } else if (local == "color") {
        d.font->colour = XmlColour::FromAttributes(a);
      }
    } else if (dxfPart_ == "fill") {
      // In a dxf the solid colour is the background's; a foreground alone also counts.
      if (local == "bgColor" || (local == "fgColor" && !d.fill)) d.fill = XmlColour::FromAttributes(a);
    } else if (dxfPart_ == "border") {
      EdgeElement(*d.border, dxfEdge_, local, a);
    }
  }

  // An edge of `b` or the colour of the edge last opened (`edge`).
  static void EdgeElement(RawBorder& b, RawEdge*& edge, std::string_view local, const XmlAttributes& a) {
    // start and end count as left and right. Other elements with a colour child find the edge
    // already cleared by End, so that colour is ignored.
    RawEdge* named = local == "left" || local == "start" ? &b.left
                     : local == "right" || local == "end" ? &b.right
                     : local == "top"                     ? &b.top
                     : local == "bottom"                  ? &b.bottom
                     : local == "diagonal"                ? &b.diagonal
                                                          : nullptr;
    if (named) {
      const char* style = a.Find("style");
      // A missing style gives 0, no line; std::max turns the -1 for an unknown name into the same.
      named->line = workbook::BorderLine(std::max(style ? IndexOfName(kBorderNames, style) : 0, 0));
      edge = named;
    } else if (local == "color" && edge) {
      edge->colour = XmlColour::FromAttributes(a);
    }
  }

  void FontElement(std::string_view local, const XmlAttributes& a) {
    if (local == "font") {
      fonts_.emplace_back();
      // Properties the file leaves out keep the default font's values.
      fonts_.back().font = PackageDefaultFont();
      return;
    }
    if (!fonts_.empty()) ReadFontProperty(local, a, fonts_.back().font, fonts_.back().colour);
  }

  void FillElement(std::string_view local, const XmlAttributes& a) {
    if (local == "fill") {
      fills_.emplace_back();
    } else if (fills_.empty()) {
      return;
    } else if (local == "patternFill") {
      const char* type = a.Find("patternType");
      const int pattern = type ? IndexOfName(kPatternNames, type) : 0;
      fills_.back().pattern = uint8_t(std::max(pattern, 0));
    } else if (local == "fgColor") {
      fills_.back().fg = XmlColour::FromAttributes(a);
    } else if (local == "bgColor") {
      fills_.back().bg = XmlColour::FromAttributes(a);
    } else if (local == "gradientFill") {
      // The model knows patterns only: the first stop's colour, solid.
      fills_.back().pattern = 1;
      // Lets the first color through and is then cleared, so later stops do not overwrite it.
      inGradient_ = true;
      ctx_.Drop("gradient fills (shown solid)");
    } else if (local == "color" && inGradient_) {
      fills_.back().fg = XmlColour::FromAttributes(a);
      inGradient_ = false;
    }
  }

  void BorderElement(std::string_view local, const XmlAttributes& a) {
    if (local == "border") {
      borders_.emplace_back();
      borders_.back().down = ParseBool(a.Find("diagonalDown"), false);
      borders_.back().up = ParseBool(a.Find("diagonalUp"), false);
      inBorder_ = true;
      return;
    }
    // inBorder_ is set only after an entry was added, so back() is valid here.
    if (inBorder_) EdgeElement(borders_.back(), edge_, local, a);
  }

  void XfElement(std::string_view local, const XmlAttributes& a) {
    if (local == "xf") {
      RawXf x;
      x.numFmt = ParseLong(a.Find("numFmtId"), 0, 0, 100000);
      x.font = ParseLong(a.Find("fontId"), 0, 0, 1L << 30);
      x.fill = ParseLong(a.Find("fillId"), 0, 0, 1L << 30);
      x.border = ParseLong(a.Find("borderId"), 0, 0, 1L << 30);
      xfs_.push_back(x);
      return;
    }
    if (xfs_.empty()) return;
    RawXf& x = xfs_.back();
    if (local == "alignment") {
      if (const char* h = a.Find("horizontal"))
        x.alignment.horizontal = workbook::HorizontalAlign(std::max(IndexOfName(kHorizontalNames, h), 0));
      // An unknown horizontal name becomes 0, general. For vertical, 0 would mean top, so an
      // unknown name leaves the model's default alone.
      if (const char* v = a.Find("vertical"); v && IndexOfName(kVerticalNames, v) >= 0)
        x.alignment.vertical = workbook::VerticalAlign(IndexOfName(kVerticalNames, v));
      x.alignment.wrap = ParseBool(a.Find("wrapText"), false);
      x.alignment.shrinkToFit = ParseBool(a.Find("shrinkToFit"), false);
      const long rotation = ParseLong(a.Find("textRotation"), 0, 0, 255);
      // The format knows 0 to 180, and 255 for stacked text; 181 to 254 are read as no rotation.
      x.alignment.rotation = uint8_t(rotation > 180 && rotation != 255 ? 0 : rotation);
      x.alignment.indent = uint8_t(ParseLong(a.Find("indent"), 0, 0, 15));
    } else if (local == "protection") {
      // In the format a cell is locked unless the file says otherwise, hence true for a missing
      // attribute.
      x.protection.locked = ParseBool(a.Find("locked"), true);
      x.protection.hidden = ParseBool(a.Find("hidden"), false);
    }
  }

  ReadContext& ctx_;
  std::string section_;
  std::map<long, std::string> formats_;
  std::vector<RawFont> fonts_;
  std::vector<RawFill> fills_;
  std::vector<RawBorder> borders_;
  std::vector<RawXf> xfs_;
  std::vector<RawDxf> dxfs_;
  std::string dxfPart_;
  RawEdge* dxfEdge_ = nullptr;
  std::vector<uint32_t> indexedColours_;
  RawEdge* edge_ = nullptr;
  bool inBorder_ = false;
  bool inGradient_ = false;
};

}  // namespace

// Without a styles part the parsing is skipped, but Finish still runs and provides the default
// style and the colour mapper. The theme must be in the context by then, because Finish passes it
// to the mapper.
void ReadStyles(ReadContext& ctx, const std::string& part, const std::string& themePart) {
  StylesReader reader(ctx);
  if (!part.empty()) ParseXmlPart(*ctx.zip, part, reader);
  ctx.theme = themePart.empty() ? DefaultThemeColours() : ReadThemeColours(*ctx.zip, themePart);
  reader.Finish();
}

}  // namespace kq::xlsx
