#include "platform/xls/style_records.h"

#include "platform/xls/biff_string.h"
#include "platform/xls/byte_order.h"

namespace kq::xls {

workbook::Font ReadFont(std::span<const uint8_t> data) {
  ByteReader in(data, "FONT record");
  workbook::Font f;
  f.heightTwips = in.U16();
  uint16_t flags = in.U16();
  f.italic = flags & 0x02;
  f.strikeout = flags & 0x08;
  f.colour = in.U16();
  f.weight = in.U16();
  f.escapement = in.U16();
  f.underline = in.U8();
  f.family = in.U8();
  f.charset = in.U8();
  in.Skip(1);
  f.name = ReadBiffString(in, true);
  return f;
}

std::vector<uint8_t> EncodeFont(const workbook::Font& f) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U16(f.heightTwips);
  w.U16(uint16_t((f.italic ? 0x02 : 0) | (f.strikeout ? 0x08 : 0)));
  w.U16(f.colour);
  w.U16(f.weight);
  w.U16(f.escapement);
  w.U8(f.underline);
  w.U8(f.family);
  w.U8(f.charset);
  w.U8(0);
  WriteBiffString(w, f.name, true);
  return out;
}

XfRecord ReadXf(std::span<const uint8_t> data) {
  ByteReader in(data, "XF record");
  XfRecord x;
  x.font = in.U16();
  x.format = in.U16();
  uint16_t flags = in.U16();
  x.protection.locked = flags & 0x01;
  x.protection.hidden = flags & 0x02;
  x.isStyle = flags & 0x04;
  uint8_t align = in.U8();
  x.alignment.horizontal = workbook::HorizontalAlign(std::min(align & 0x07, 7));
  x.alignment.wrap = align & 0x08;
  x.alignment.vertical = workbook::VerticalAlign(std::min((align >> 4) & 0x07, 4));
  x.alignment.rotation = in.U8();
  uint8_t indent = in.U8();
  x.alignment.indent = indent & 0x0F;
  x.alignment.shrinkToFit = indent & 0x10;
  in.Skip(1);  // used attributes
  uint32_t b1 = in.U32();
  uint32_t b2 = in.U32();
  uint16_t fill = in.U16();
  auto line = [](uint32_t v) { return workbook::BorderLine(std::min<uint32_t>(v & 0x0F, 13)); };
  x.borders.left = {line(b1), uint16_t((b1 >> 16) & 0x7F)};
  x.borders.right = {line(b1 >> 4), uint16_t((b1 >> 23) & 0x7F)};
  x.borders.top = {line(b1 >> 8), uint16_t(b2 & 0x7F)};
  x.borders.bottom = {line(b1 >> 12), uint16_t((b2 >> 7) & 0x7F)};
  x.borders.diagonal = {line(b2 >> 21), uint16_t((b2 >> 14) & 0x7F)};
  x.borders.diagonalDown = (b1 >> 30) & 0x1;
  x.borders.diagonalUp = (b1 >> 31) & 0x1;
  x.fill.pattern = uint8_t((b2 >> 26) & 0x3F);
  x.fill.foreground = fill & 0x7F;
  x.fill.background = (fill >> 7) & 0x7F;
  return x;
}

std::vector<uint8_t> EncodeXf(const XfRecord& x) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  w.U16(x.font);
  w.U16(x.format);
  uint16_t flags = uint16_t((x.protection.locked ? 0x01 : 0) | (x.protection.hidden ? 0x02 : 0));
  if (x.isStyle) flags |= 0x04 | 0xFFF0;
  w.U16(flags);
  w.U8(uint8_t(uint8_t(x.alignment.horizontal) | (x.alignment.wrap ? 0x08 : 0) |
               (uint8_t(x.alignment.vertical) << 4)));
  w.U8(x.alignment.rotation);
  w.U8(uint8_t((x.alignment.indent & 0x0F) | (x.alignment.shrinkToFit ? 0x10 : 0)));
  w.U8(x.isStyle ? 0x00 : 0xFC);
  const workbook::Borders& b = x.borders;
  uint32_t b1 = uint32_t(b.left.line) | (uint32_t(b.right.line) << 4) | (uint32_t(b.top.line) << 8) |
                (uint32_t(b.bottom.line) << 12) | (uint32_t(b.left.colour & 0x7F) << 16) |
                (uint32_t(b.right.colour & 0x7F) << 23) | (b.diagonalDown ? 1u << 30 : 0) |
                (b.diagonalUp ? 1u << 31 : 0);
  uint32_t b2 = uint32_t(b.top.colour & 0x7F) | (uint32_t(b.bottom.colour & 0x7F) << 7) |
                (uint32_t(b.diagonal.colour & 0x7F) << 14) | (uint32_t(b.diagonal.line) << 21) |
                (uint32_t(x.fill.pattern & 0x3F) << 26);
  w.U32(b1);
  w.U32(b2);
  w.U16(uint16_t((x.fill.foreground & 0x7F) | ((x.fill.background & 0x7F) << 7)));
  return out;
}

}  // namespace kq::xls
