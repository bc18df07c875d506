#pragma once
// The drawing layer of pictures and comment boxes (OfficeArt records inside BIFF).
// An OfficeArt record: ver (4 bits) and instance (12 bits) in 2 bytes, type (2), length (4),
// then its body; containers (ver 0xF) hold records.
// Globals: MSODRAWINGGROUP (0x00EB, continued raw in CONTINUE) holds the DggContainer
// (0xF000): FDGG (0xF006: last shape id + 1, clusters + 1, shapes, drawings, then (drawing,
// ids used) per cluster of 1024 shape ids) and the BStoreContainer (0xF001) of FBSE records
// (0xF007: 36 bytes, then the picture's blip record: 16-byte id (two for odd instances), a
// tag byte, the image file).
// Sheet: the MSODRAWING (0x00EC) records' bodies joined are one DgContainer (0xF002): FDG
// (0xF008), SpgrContainer (0xF003) of SpContainers (0xF004): the group's own first, then one
// per shape: FSP (0xF00A: shape id, flags), FOPT (0xF00B: properties, 0x4104 the picture's
// FBSE number), ClientAnchor (0xF010: flags, then column, dx, row, dy of both corners),
// ClientData (0xF011) and, for a comment, ClientTextbox (0xF00D). Each shape's pieces end an
// MSODRAWING record and are followed by its OBJ (0x005D); a comment's ClientTextbox is an
// MSODRAWING of its own followed by its TXO (0x01B6) and the text and runs in CONTINUEs.
// NOTE (0x001C), after the drawing: row, column, flags (0x0002 shown), the OBJ's id, author.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/workbook/comment.h"
#include "platform/workbook/picture.h"
#include "platform/xls/byte_order.h"
#include "platform/xls/record_reader.h"

namespace kq::xls {

// The pictures of the workbook's picture store, by FBSE number - 1; empty bytes for a kind
// the model does not hold (metafiles).
struct StoredBlip {
  workbook::ImageFormat format = workbook::ImageFormat::Png;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};
// Throws FormatError for damage.
std::vector<StoredBlip> ReadDrawingGroup(std::span<const uint8_t> data);

// One shape of a sheet's drawing that has its OBJ, in drawing order.
struct DrawnShape {
  uint16_t type = 0;  // FSP instance: 75 picture, 202 comment box, 201 control
  uint32_t blip = 0;  // 1-based FBSE number, 0 for none
  bool hidden = false;  // a comment box shown only on hovering
  workbook::DrawingAnchor anchor;
  bool grouped = false;  // inside a group of shapes
};
// Throws FormatError for damage.
std::vector<DrawnShape> ReadDrawing(std::span<const uint8_t> data);

// OBJ: the object's type and id from its ftCmo; nullopt when it has none.
struct ObjectHeader {
  uint16_t type = 0;
  uint16_t id = 0;
};
std::optional<ObjectHeader> ReadObjectHeader(std::span<const uint8_t> data);

// TXO with its CONTINUEs: the text.
std::string ReadTextObject(const Record& record);

struct NoteRecord {
  int row = 0, column = 0;  // 0-based
  bool shown = false;
  uint16_t objectId = 0;
  std::string author;
};
NoteRecord ReadNote(ByteReader& in);

// Writing: the numbering of drawings, shape ids and the picture store across the sheets,
// filled as the sheets are written and read by the globals' MSODRAWINGGROUP.
class DrawingGroupWriter {
 public:
  // Numbers a sheet's drawing of `shapes` shapes (its group's own one not counted); returns
  // its drawing id, the first shape id (the group's) follows from FirstShapeId.
  uint32_t AddDrawing(uint32_t shapes);
  uint32_t FirstShapeId(uint32_t drawing) const { return drawings_.at(drawing - 1).firstId; }
  // The FBSE number of a picture's image, adding it to the store the first time.
  uint32_t AddBlip(const workbook::Picture& picture);
  bool empty() const { return drawings_.empty(); }
  std::vector<uint8_t> Encode() const;

 private:
  struct Drawing {
    uint32_t firstId, shapes;
  };
  struct Blip {
    workbook::ImageFormat format;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint32_t uses;
  };
  std::vector<Drawing> drawings_;
  std::vector<Blip> blips_;
  uint32_t nextCluster_ = 1;
};

// The records of one sheet's drawing, in order, for the pictures and comments given; each
// comment's OBJ id is returned in `noteIds`. REQUIRES: something to draw.
struct SheetDrawingPart {
  uint16_t type;
  std::vector<uint8_t> data;
};
std::vector<SheetDrawingPart> EncodeSheetDrawing(const std::vector<workbook::Picture>& pictures,
                                                 const std::vector<workbook::Comment>& comments,
                                                 DrawingGroupWriter& group, std::vector<uint16_t>& noteIds);
std::vector<uint8_t> EncodeNote(const workbook::Comment& comment, uint16_t objectId);

}  // namespace kq::xls
