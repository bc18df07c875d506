// A sheet's drawing part: its pictures, anchored to cells, with their images; charts and
// shapes are listed as not kept.
#include <cstring>

#include "platform/xlsx/cell_reference.h"
#include "platform/xlsx/drawing_geometry.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/read_context.h"
#include "platform/xlsx/xml_reader.h"

namespace kq::xlsx {
namespace {

// A corner of an anchor, with offsets in EMU. Rows and columns count from 1 once read, so 0 means
// the file stated none.
struct RawPoint {
  int row = 0, column = 0;
  int64_t rowOff = 0, colOff = 0;
};

// Builds one anchor at a time in anchor_ and adds it to the list when its element ends. Between
// those points, point_ tells which corner is being filled and field_ which number's text is being
// collected.
class DrawingReader : public XmlHandler {
 public:
  void Start(Ns ns, std::string_view local, const XmlAttributes& a) override {
    if (ns == Ns::Drawing) {
      if (local == "twoCellAnchor" || local == "oneCellAnchor" || local == "absoluteAnchor") {
        anchor_ = Anchor{};
        anchor_.kind = std::string(local);
        const char* edit = a.Find("editAs");
        anchor_.behaviour = !edit ? workbook::AnchorBehaviour::MoveAndSize
                            : std::strcmp(edit, "oneCell") == 0 ? workbook::AnchorBehaviour::Move
                            : std::strcmp(edit, "absolute") == 0 ? workbook::AnchorBehaviour::Absolute
                                                                  : workbook::AnchorBehaviour::MoveAndSize;
        // This anchor has no far corner in cells, so the picture can move but not stretch,
        // whatever editAs says.
        if (local == "oneCellAnchor") anchor_.behaviour = workbook::AnchorBehaviour::Move;
        inAnchor_ = true;
      } else if (local == "from" || local == "to") {
        // Points into the member anchor_, not into the list, so it stays valid when the list
        // grows.
        point_ = local == "from" ? &anchor_.from : &anchor_.to;
      } else if (local == "col" || local == "colOff" || local == "row" || local == "rowOff") {
        field_ = std::string(local);
        text_.clear();
      } else if (local == "ext" && inAnchor_) {
        // Only the anchor's own ext arrives here; the one inside a picture's shape properties
        // belongs to the DrawingMain namespace.
        anchor_.cx = int64_t(ParseDouble(a.Find("cx"), 0));
        anchor_.cy = int64_t(ParseDouble(a.Find("cy"), 0));
      } else if (local == "pic") {
        anchor_.picture = true;
      } else if (local == "cNvPr" && anchor_.picture) {
        if (const char* name = a.Find("name")) anchor_.name = name;
      } else if (local == "sp" || local == "graphicFrame" || local == "grpSp" || local == "cxnSp") {
        anchor_.other = true;
      }
    } else if (ns == Ns::DrawingMain && local == "blip" && anchor_.picture) {
      if (const char* id = a.Find("embed", Ns::Relationships)) anchor_.image = id;
    }
  }
  void End(Ns ns, std::string_view local) override {
    if (ns != Ns::Drawing) return;
    if (!field_.empty() && local == field_ && point_) {
      const int64_t v = int64_t(ParseDouble(text_.c_str(), 0));
      // The file counts from 0, so 3 becomes column 4. Limiting the value before the cast keeps a
      // huge number within int.
      if (field_ == "col") point_->column = int(std::clamp<int64_t>(v, 0, kFileMaxColumns - 1)) + 1;
      else if (field_ == "row") point_->row = int(std::clamp<int64_t>(v, 0, kFileMaxRows - 1)) + 1;
      else if (field_ == "colOff") point_->colOff = std::max<int64_t>(v, 0);
      else point_->rowOff = std::max<int64_t>(v, 0);
      field_.clear();
    } else if (local == "twoCellAnchor" || local == "oneCellAnchor" || local == "absoluteAnchor") {
      anchors.push_back(anchor_);
      inAnchor_ = false;
      point_ = nullptr;
    }
  }
  void Text(std::string_view t) override {
    if (!field_.empty()) text_.append(t);
  }

  struct Anchor {
    std::string kind;
    RawPoint from, to;
    int64_t cx = 0, cy = 0;
    workbook::AnchorBehaviour behaviour = workbook::AnchorBehaviour::MoveAndSize;
    bool picture = false, other = false;
    std::string image, name;
  };
  std::vector<Anchor> anchors;

 private:
  Anchor anchor_;
  RawPoint* point_ = nullptr;
  std::string field_, text_;
  bool inAnchor_ = false;
};

// Judges by the leading bytes, not by the part's name. A bitmap must be longer than its 14-byte
// file header, so that something is left once ReadDrawing cuts that off.
std::optional<workbook::ImageFormat> FormatOf(const std::string& bytes) {
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) return workbook::ImageFormat::Png;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
    return workbook::ImageFormat::Jpeg;
  if (bytes.size() > 14 && bytes[0] == 'B' && bytes[1] == 'M') return workbook::ImageFormat::Dib;
  return std::nullopt;
}

}  // namespace

// The styles, column widths and row heights must already be loaded, because the geometry turns
// offsets into fractions through them. A part that cannot be parsed adds no pictures.
void ReadDrawing(ReadContext& ctx, const std::string& part, workbook::Worksheet& sheet) {
  DrawingReader reader;
  if (!ParseXmlPart(*ctx.zip, part, reader)) return;
  const std::vector<Relationship> rels = ReadRelationships(*ctx.zip, part);
  const DrawingGeometry geometry(*ctx.book, sheet);
  auto drop = [&](const std::string& what) { ctx.Drop("sheet \"" + sheet.name() + "\": " + what); };
  for (const DrawingReader::Anchor& a : reader.anchors) {
    if (!a.picture) {
      drop("charts and shapes");
      continue;
    }
    // A row of 0 means the anchor gave no starting row. The upper checks also keep the lower bound
    // of the clamps further down from passing their upper bound.
    if (a.kind == "absoluteAnchor" || a.from.row < 1 || a.from.row > sheet.limits().rows ||
        a.from.column > sheet.limits().columns) {
      drop("pictures placed outside the cells the model holds");
      continue;
    }
    const Relationship* r = FindById(rels, a.image);
    // Linked images outside the package are not fetched. They end up dropped like a missing image
    // or an unknown format, since all three leave format empty.
    std::optional<std::string> bytes = r && !r->external ? ctx.zip->ReadWhole(r->target) : std::nullopt;
    const std::optional<workbook::ImageFormat> format = bytes ? FormatOf(*bytes) : std::nullopt;
    if (!format) {
      drop("pictures other than PNG, JPEG and BMP");
      continue;
    }
    workbook::Picture p;
    p.format = *format;
    // The model keeps a bitmap without its file header; BitmapFile puts one back on writing.
    if (*format == workbook::ImageFormat::Dib) bytes->erase(0, 14);
    p.bytes = std::make_shared<const std::vector<uint8_t>>(bytes->begin(), bytes->end());
    p.name = a.name;
    workbook::DrawingAnchor& anchor = p.anchor;
    anchor.behaviour = a.behaviour;
    anchor.firstRow = a.from.row;
    anchor.firstColumn = a.from.column;
    anchor.firstDx = geometry.EmuToDx(a.from.column, a.from.colOff);
    anchor.firstDy = geometry.EmuToDy(a.from.row, a.from.rowOff);
    RawPoint to = a.to;
    if (a.kind == "oneCellAnchor") {
      // The far corner from the picture's size, across the columns and rows it covers.
      to = a.from;
      // Each column or row passed is taken off the distance, and what remains is the offset in the
      // last one. With columns of 609600 EMU, an offset of 100000 and a width of 1000000 make
      // 1100000, which ends 490400 into the next column. The walk stops at the sheet's last column
      // or row.
      int64_t x = a.from.colOff + a.cx, y = a.from.rowOff + a.cy;
      while (to.column < sheet.limits().columns && x >= geometry.ColumnEmu(to.column)) x -= geometry.ColumnEmu(to.column++);
      while (to.row < sheet.limits().rows && y >= geometry.RowEmu(to.row)) y -= geometry.RowEmu(to.row++);
      to.colOff = x;
      to.rowOff = y;
    }
    // Keeps the far corner from lying before the near one; a missing row, read as 0, becomes the
    // first row.
    anchor.lastRow = std::clamp(to.row, anchor.firstRow, sheet.limits().rows);
    anchor.lastColumn = std::clamp(to.column, anchor.firstColumn, sheet.limits().columns);
    // Converted after the clamp, because the fraction is relative to the width of the column
    // finally chosen.
    anchor.lastDx = geometry.EmuToDx(anchor.lastColumn, to.colOff);
    anchor.lastDy = geometry.EmuToDy(anchor.lastRow, to.rowOff);
    sheet.pictures.push_back(std::move(p));
  }
}

}  // namespace kq::xlsx
