// xl/styles.xml: one cell format per model style, so a cell's style id is its "s" as it stands.
#include <cstdio>
#include <map>
#include <tuple>

#include "platform/workbook/builtin_number_formats.h"
#include "platform/xlsx/namespaces.h"
#include "platform/xlsx/style_names.h"
#include "platform/xlsx/write_context.h"
#include "platform/xlsx/xml_writer.h"

namespace kq::xlsx {
namespace {

using workbook::CellStyle;

// A colour goes out as a palette index, not as RGB, so what it looks like depends on the
// indexedColors table that WriteStyles adds for a changed palette.
void Colour(XmlWriter& w, std::string_view element, uint16_t index) {
  w.Open(element).Attr("indexed", unsigned(index)).Close();
}

}  // namespace

// The caller picks the tag names: WriteStyles passes "font" and "name". Properties at their
// default are mostly left out, and a reader fills them in.
void WriteFont(XmlWriter& w, const workbook::Font& f, std::string_view element, std::string_view nameElement) {
  w.Open(element);
  // The format knows bold or not bold, so weights are split at 600: 700 is written as bold, 500 as
  // regular.
  if (f.weight >= 600) w.Open("b").Close();
  if (f.italic) w.Open("i").Close();
  if (f.strikeout) w.Open("strike").Close();
  // A code missing from the table writes no underline. Code 1 needs no val, because a bare "u"
  // already means a single underline.
  for (const UnderlineName& u : kUnderlineNames)
    if (u.code == f.underline) {
      w.Open("u");
      if (u.code != 1) w.Attr("val", u.name);
      w.Close();
    }
  if (f.escapement == 1 || f.escapement == 2)
    w.Open("vertAlign").Attr("val", f.escapement == 1 ? "superscript" : "subscript").Close();
  // Twips are twentieths of a point: 220 gives 11. Dividing by 20.0 keeps half points, so 210
  // gives 10.5.
  w.Open("sz").Attr("val", f.heightTwips / 20.0).Close();
  if (f.colour != workbook::kAutomaticFontColour) Colour(w, "color", f.colour);
  w.Open(nameElement).Attr("val", f.name).Close();
  if (f.family) w.Open("family").Attr("val", unsigned(f.family)).Close();
  if (f.charset) w.Open("charset").Attr("val", unsigned(f.charset)).Close();
  w.Close();
}

namespace {

void WriteFill(XmlWriter& w, const workbook::Fill& f) {
  w.Open("fill").Open("patternFill");
  // A pattern number past the end of the name table becomes "solid" instead of reading beyond the
  // array.
  w.Attr("patternType", f.pattern < std::size(kPatternNames) ? kPatternNames[f.pattern] : "solid");
  Colour(w, "fgColor", f.foreground);
  Colour(w, "bgColor", f.background);
  w.Close().Close();
}

void WriteBorders(XmlWriter& w, const workbook::Borders& b) {
  w.Open("border");
  // The diagonal's directions are attributes of the border itself, so they must be set before the
  // first edge opens; its line and colour go in the "diagonal" edge.
  if (b.diagonalUp) w.Attr("diagonalUp", "1");
  if (b.diagonalDown) w.Attr("diagonalDown", "1");
  auto edge = [&](std::string_view name, const workbook::BorderEdge& e) {
    w.Open(name);
    if (e.line != workbook::BorderLine::None) w.Attr("style", kBorderNames[size_t(e.line)]);
    // A colour without a line is kept when it differs from the default. An edge with neither is
    // still written, as an empty element.
    if (e.line != workbook::BorderLine::None || e.colour != workbook::kSystemForeground) Colour(w, "color", e.colour);
    w.Close();
  };
  edge("left", b.left);
  edge("right", b.right);
  edge("top", b.top);
  edge("bottom", b.bottom);
  edge("diagonal", b.diagonal);
  w.Close();
}

// Numbers distinct values in the order they first appear: Of(A), Of(B), Of(A) give 0, 1, 0. The
// size is read before the push, so a value's number is also its position in items. T needs an
// operator<.
template <typename T>
struct Numbering {
  std::vector<T> items;
  std::map<T, size_t, std::less<>> index;
  size_t Of(const T& item) {
    auto [it, added] = index.try_emplace(item, items.size());
    if (added) items.push_back(item);
    return it->second;
  }
};

// These keys give the map an ordering. A field left out of a key would make two differing fills or
// borders share one entry.
auto FillKey(const workbook::Fill& f) { return std::tuple(f.pattern, f.foreground, f.background); }
auto EdgeKey(const workbook::BorderEdge& e) { return std::pair(uint8_t(e.line), e.colour); }
auto BordersKey(const workbook::Borders& b) {
  return std::tuple(EdgeKey(b.left), EdgeKey(b.right), EdgeKey(b.top), EdgeKey(b.bottom), EdgeKey(b.diagonal),
                    b.diagonalDown, b.diagonalUp);
}

}  // namespace

// Works in two passes: the first gives every style its indexes into the shared tables, the second
// writes those tables and then the formats that point into them. Style 0 must exist, since it
// supplies the base format.
void WriteStyles(const workbook::Workbook& book, ZipWriter& zip) {
  const size_t count = book.styles.size();
  Numbering<workbook::Font> fonts;
  std::map<decltype(FillKey({})), size_t> fillIndex;
  std::vector<workbook::Fill> fills;
  std::map<decltype(BordersKey({})), size_t> borderIndex;
  std::vector<workbook::Borders> borders;
  std::map<std::string, uint16_t, std::less<>> customFormats;
  std::vector<std::string_view> customOrder;
  struct Xf {
    size_t numFmt, font, fill, border;
  };
  std::vector<Xf> xfs(count);
  // Style 0's font takes index 0, which the cellStyleXfs entry names and which the applyFont test
  // below treats as the default.
  fonts.Of(book.styles.Get(0).font);
  // The plain border is entered first, so index 0 stands for no border even if no style uses it.
  borders.emplace_back();
  borderIndex[BordersKey(borders[0])] = 0;
  // Readers expect fills 0 and 1 to be "none" and "gray125". Styles with either fill map to those
  // two places and are not added to the list.
  const workbook::Fill gray125{17, workbook::kSystemForeground, workbook::kSystemBackground};
  for (size_t id = 0; id < count; ++id) {
    const CellStyle& s = book.styles.Get(workbook::StyleId(id));
    Xf& x = xfs[id];
    x.font = fonts.Of(s.font);
    if (s.fill == workbook::Fill{}) {
      x.fill = 0;
    } else if (s.fill == gray125) {
      x.fill = 1;
    } else {
      // The first fill of our own gets index 2, the next distinct one 3, following the two
      // reserved entries.
      auto [it, added] = fillIndex.try_emplace(FillKey(s.fill), fills.size() + 2);
      if (added) fills.push_back(s.fill);
      x.fill = it->second;
    }
    auto [b, addedBorder] = borderIndex.try_emplace(BordersKey(s.borders), borders.size());
    if (addedBorder) borders.push_back(s.borders);
    x.border = b->second;
    // A built-in format needs no definition, just its number. Other codes are numbered from
    // kFirstCustomFormat up in the order they are met.
    if (auto builtin = workbook::BuiltinNumberFormatIndex(s.numberFormat)) {
      x.numFmt = *builtin;
    } else {
      auto [it, added] = customFormats.try_emplace(s.numberFormat, uint16_t(workbook::kFirstCustomFormat + customOrder.size()));
      // The view points into the map's key. Map nodes do not move on insertion, so it stays valid
      // while customFormats lives.
      if (added) customOrder.push_back(it->first);
      x.numFmt = it->second;
    }
  }

  XmlWriter w(zip, "xl/styles.xml");
  // The schema fixes the order of the children: numFmts, fonts, fills, borders, cellStyleXfs,
  // cellXfs, cellStyles, dxfs, colors. Keep to it when adding a table.
  w.Open("styleSheet").Attr("xmlns", uri::kMain);
  if (!customOrder.empty()) {
    w.Open("numFmts").Attr("count", unsigned(customOrder.size()));
    for (std::string_view code : customOrder)
      w.Open("numFmt").Attr("numFmtId", unsigned(customFormats.find(code)->second)).Attr("formatCode", code).Close();
    w.Close();
  }
  w.Open("fonts").Attr("count", unsigned(fonts.items.size()));
  for (const workbook::Font& f : fonts.items) WriteFont(w, f, "font", "name");
  w.Close();
  w.Open("fills").Attr("count", unsigned(fills.size() + 2));
  w.Open("fill").Open("patternFill").Attr("patternType", "none").Close().Close();
  w.Open("fill").Open("patternFill").Attr("patternType", "gray125").Close().Close();
  for (const workbook::Fill& f : fills) WriteFill(w, f);
  w.Close();
  w.Open("borders").Attr("count", unsigned(borders.size()));
  for (const workbook::Borders& b : borders) WriteBorders(w, b);
  w.Close();
  // The single base format, which "Normal" names and every cell format refers to through xfId 0.
  w.Open("cellStyleXfs").Attr("count", "1");
  w.Open("xf").Attr("numFmtId", unsigned(xfs[0].numFmt)).Attr("fontId", "0").Attr("fillId", "0").Attr("borderId", "0").Close();
  w.Close();
  w.Open("cellXfs").Attr("count", unsigned(count));
  for (size_t id = 0; id < count; ++id) {
    const CellStyle& s = book.styles.Get(workbook::StyleId(id));
    const Xf& x = xfs[id];
    w.Open("xf")
        .Attr("numFmtId", unsigned(x.numFmt))
        .Attr("fontId", unsigned(x.font))
        .Attr("fillId", unsigned(x.fill))
        .Attr("borderId", unsigned(x.border))
        .Attr("xfId", "0");
    // Index 0 is the default in each table, so the apply flags mark just what departs from it.
    if (x.numFmt) w.Attr("applyNumberFormat", "1");
    if (x.font) w.Attr("applyFont", "1");
    if (x.fill) w.Attr("applyFill", "1");
    if (x.border) w.Attr("applyBorder", "1");
    const workbook::Alignment& a = s.alignment;
    const bool aligned = !(a == workbook::Alignment{});
    const bool protectedDefault = s.protection == workbook::Protection{};
    // Both flags are attributes of "xf" and have to precede its child elements, hence the tests
    // made ahead of writing either child.
    if (aligned) w.Attr("applyAlignment", "1");
    if (!protectedDefault) w.Attr("applyProtection", "1");
    if (aligned) {
      w.Open("alignment");
      if (a.horizontal != workbook::HorizontalAlign::General) w.Attr("horizontal", kHorizontalNames[size_t(a.horizontal)]);
      if (a.vertical != workbook::VerticalAlign::Bottom) w.Attr("vertical", kVerticalNames[size_t(a.vertical)]);
      if (a.rotation) w.Attr("textRotation", unsigned(a.rotation));
      if (a.wrap) w.Attr("wrapText", "1");
      if (a.indent) w.Attr("indent", unsigned(a.indent));
      if (a.shrinkToFit) w.Attr("shrinkToFit", "1");
      w.Close();
    }
    if (!protectedDefault) {
      w.Open("protection").BoolAttr("locked", s.protection.locked).BoolAttr("hidden", s.protection.hidden).Close();
    }
    w.Close();
  }
  w.Close();
  w.Open("cellStyles").Attr("count", "1");
  w.Open("cellStyle").Attr("name", "Normal").Attr("xfId", "0").Attr("builtinId", "0").Close();
  w.Close();
  // The rules' styles, in the order the sheets name them.
  std::vector<const workbook::DifferentialStyle*> dxfs;
  // Each rule adds an entry even when its style equals another's, so its index is the number of
  // rules before it. With three rules on the first sheet, the second sheet's first rule has index
  // 3.
  for (size_t i = 0; i < book.SheetCount(); ++i)
    for (const workbook::ConditionalFormat& f : book.Sheet(i).conditionalFormats)
      for (const workbook::ConditionalRule& r : f.rules) dxfs.push_back(&r.style);
  if (!dxfs.empty()) {
    w.Open("dxfs").Attr("count", unsigned(dxfs.size()));
    for (const workbook::DifferentialStyle* d : dxfs) {
      w.Open("dxf");
      // An unset property leaves the cell's own formatting alone, while one set to false is
      // written out and turns it off.
      if (d->bold || d->italic || d->strikeout || d->underline || d->fontColour) {
        w.Open("font");
        if (d->bold) w.Open("b").BoolAttr("val", *d->bold).Close();
        if (d->italic) w.Open("i").BoolAttr("val", *d->italic).Close();
        if (d->strikeout) w.Open("strike").BoolAttr("val", *d->strikeout).Close();
        if (d->underline) {
          std::string_view name = "none";
          for (const UnderlineName& u : kUnderlineNames)
            if (u.code == *d->underline) name = u.name;
          w.Open("u").Attr("val", name).Close();
        }
        if (d->fontColour) Colour(w, "color", *d->fontColour);
        w.Close();
      }
      if (d->fill) {
        // A dxf's solid colour is its background's.
        w.Open("fill").Open("patternFill").Attr("patternType", "solid");
        Colour(w, "bgColor", d->fill->foreground);
        w.Close().Close();
      }
      if (d->borders) WriteBorders(w, *d->borders);
      w.Close();
    }
    w.Close();
  }
  // The palette, when the workbook changed Excel's: colours are written by index.
  static const workbook::Workbook kDefaultBook;
  if (book.palette != kDefaultBook.palette) {
    // Indexes 0 to 7 are these fixed colours, so the workbook's first palette entry lands at index
    // 8.
    static constexpr uint32_t kFixed[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    w.Open("colors").Open("indexedColors");
    char rgb[9];
    for (uint32_t c : kFixed) {
      std::snprintf(rgb, sizeof rgb, "FF%06X", c);
      w.Open("rgbColor").Attr("rgb", rgb).Close();
    }
    for (uint32_t c : book.palette) {
      // The mask holds the number to six digits: with "FF" and the terminator that fills the nine
      // bytes exactly.
      std::snprintf(rgb, sizeof rgb, "FF%06X", c & 0xFFFFFF);
      w.Open("rgbColor").Attr("rgb", rgb).Close();
    }
    w.Close().Close();
  }
  w.Finish();
}

}  // namespace kq::xlsx
