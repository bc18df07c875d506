// A sheet's pictures: a drawing part of two-cell anchors, its relationships and the images
// under xl/media, one file for each image however many pictures show it.
#include "platform/xlsx/drawing_geometry.h"
#include "platform/xlsx/namespaces.h"
#include "platform/xlsx/write_context.h"
#include "platform/xlsx/xml_writer.h"
#include "platform/xlsx/zip_writer.h"

namespace kq::xlsx {
namespace {

const char* ExtensionOf(workbook::ImageFormat f) {
  switch (f) {
    case workbook::ImageFormat::Png: return "png";
    case workbook::ImageFormat::Jpeg: return "jpeg";
    case workbook::ImageFormat::Dib: return "bmp";
  }
  return "png";
}

// Reads a little-endian number, giving 0 where the bytes run out.
uint32_t Load32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24 : 0;
}

// A DIB as the model keeps it, with the file header a .bmp file starts with.
std::string BitmapFile(const std::vector<uint8_t>& dib) {
  const uint32_t header = Load32(dib, 0);
  // A header too short to hold the bit count is taken as 24 bits, which implies no colour table.
  const uint32_t bits = dib.size() >= 16 ? uint32_t(dib[14] | dib[15] << 8) : 24;
  uint32_t colours = Load32(dib, 32);
  // A count of 0 means a full table at these depths: 8 bits stand for 256 colours.
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  // A 40-byte header with compression 3 is followed by three 4-byte colour masks, which lie before
  // the pixels.
  uint32_t masks = header == 40 && Load32(dib, 16) == 3 ? 12 : 0;
  // Where the pixels start in the file. A 40-byte header with 8 bits and a count of 0 gives 14 +
  // 40 + 0 + 1024 = 1078.
  const uint32_t offset = 14 + header + masks + colours * 4;
  std::string out = "BM";
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  put(uint32_t(14 + dib.size()));
  // The header's reserved field.
  put(0);
  put(offset);
  out.append(reinterpret_cast<const char*>(dib.data()), dib.size());
  return out;
}

}  // namespace

// Images are written first, then the drawing, then its relationships, each part finished before
// the next begins in the zip.
void WriteDrawing(WriteContext& ctx, size_t index, ZipWriter& zip) {
  const workbook::Worksheet& sheet = ctx.book->Sheet(index);
  const DrawingGeometry geometry(*ctx.book, sheet);
  std::vector<std::string> images;  // the drawing's relationships, in order
  std::vector<std::string> imageOfPicture;
  for (const workbook::Picture& p : sheet.pictures) {
    const std::vector<uint8_t>* bytes = p.bytes.get();
    // The key is the address of the shared bytes, and the map lives in the context, so pictures on
    // different sheets can share one file. Equal bytes held in separate vectors are written
    // separately.
    auto [it, added] = ctx.images.try_emplace(bytes, std::string());
    if (added) {
      // The new entry already counts in the size, so numbering starts at image1.
      it->second = "image" + std::to_string(ctx.images.size()) + "." + ExtensionOf(p.format);
      zip.Begin("xl/media/" + it->second);
      if (p.format == workbook::ImageFormat::Dib) {
        zip.Write(BitmapFile(bytes ? *bytes : std::vector<uint8_t>()));
      } else if (bytes) {
        zip.Write({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
      }
    }
    // Ids belong to this drawing alone, one for each distinct image. Pictures showing A, B, A get
    // rId1, rId2, rId1.
    size_t rel = 0;
    while (rel < images.size() && images[rel] != it->second) ++rel;
    if (rel == images.size()) images.push_back(it->second);
    imageOfPicture.push_back("rId" + std::to_string(rel + 1));
  }
  XmlWriter w(zip, "xl/drawings/drawing" + std::to_string(index + 1) + ".xml");
  w.Open("xdr:wsDr")
      .Attr("xmlns:xdr", "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")
      .Attr("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main")
      .Attr("xmlns:r", uri::kRelationships);
  for (size_t i = 0; i < sheet.pictures.size(); ++i) {
    const workbook::Picture& p = sheet.pictures[i];
    const workbook::DrawingAnchor& a = p.anchor;
    w.Open("xdr:twoCellAnchor");
    // Every picture is written as a two-cell anchor, so its behaviour survives only in editAs,
    // from which the reader restores it.
    w.Attr("editAs", a.behaviour == workbook::AnchorBehaviour::Move       ? "oneCell"
                     : a.behaviour == workbook::AnchorBehaviour::Absolute ? "absolute"
                                                                          : "twoCell");
    // Writes one corner, counting cells from 0 and offsets in EMU. The schema fixes the order of
    // the four children.
    auto point = [&](std::string_view element, int row, int column, uint16_t dx, uint16_t dy) {
      w.Open(element);
      w.Open("xdr:col").Integer(column - 1).Close();
      w.Open("xdr:colOff").Integer(geometry.DxToEmu(column, dx)).Close();
      w.Open("xdr:row").Integer(row - 1).Close();
      w.Open("xdr:rowOff").Integer(geometry.DyToEmu(row, dy)).Close();
      w.Close();
    };
    point("xdr:from", a.firstRow, a.firstColumn, a.firstDx, a.firstDy);
    point("xdr:to", a.lastRow, a.lastColumn, a.lastDx, a.lastDy);
    w.Open("xdr:pic").Open("xdr:nvPicPr");
    // An unnamed picture is called by its place in the sheet, the first being Picture 1.
    w.Open("xdr:cNvPr").Attr("id", unsigned(i + 2)).Attr("name", p.name.empty() ? "Picture " + std::to_string(i + 1) : p.name).Close();
    w.Open("xdr:cNvPicPr").Open("a:picLocks").Attr("noChangeAspect", "1").Close().Close();
    w.Close();
    w.Open("xdr:blipFill").Open("a:blip").Attr("r:embed", imageOfPicture[i]).Close();
    w.Open("a:stretch").Open("a:fillRect").Close().Close().Close();
    w.Open("xdr:spPr").Open("a:prstGeom").Attr("prst", "rect").Open("a:avLst").Close().Close().Close();
    w.Close();
    w.Open("xdr:clientData").Close();
    w.Close();
  }
  w.Finish();
  XmlWriter r(zip, "xl/drawings/_rels/drawing" + std::to_string(index + 1) + ".xml.rels");
  r.Open("Relationships").Attr("xmlns", uri::kPackageRelationships);
  // The ids repeat the numbering used for r:embed above, so images must keep its order. Targets
  // are relative to xl/drawings, hence the step up to reach xl/media.
  for (size_t i = 0; i < images.size(); ++i)
    r.Open("Relationship")
        .Attr("Id", "rId" + std::to_string(i + 1))
        .Attr("Type", std::string(uri::kRelationshipType) + "image")
        .Attr("Target", "../media/" + images[i])
        .Close();
  r.Finish();
}

}  // namespace kq::xlsx
