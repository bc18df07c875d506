/*
 * Translates between the workbook's pictures and comments and the byte records of the drawing
 * layer. The readers split bytes into records one level at a time with Children and pick out the
 * types they know with Find. On the writing side EncodeSheetDrawing registers a sheet's shapes and
 * images with the shared DrawingGroupWriter, whose numbers go into that sheet's bytes.
 * DrawingGroupWriter::Encode sums up what was registered, so it has to run after every sheet has
 * been encoded. A record's length stands before its body, so bodies are built in buffers of their
 * own or measured first.
 */
#include "platform/xls/drawing_records.h"

#include <algorithm>
#include <functional>

#include "platform/workbook/sheet_limits.h"
#include "platform/xls/biff_string.h"
#include "platform/xls/format_error.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/unicode_text.h"

namespace kq::xls {
namespace {

constexpr uint16_t kDggContainer = 0xF000, kBStoreContainer = 0xF001, kDgContainer = 0xF002,
                   kSpgrContainer = 0xF003, kSpContainer = 0xF004, kFdgg = 0xF006, kFbse = 0xF007,
                   kFdg = 0xF008, kFspgr = 0xF009, kFsp = 0xF00A, kFopt = 0xF00B, kClientTextbox = 0xF00D,
                   kClientAnchor = 0xF010, kClientData = 0xF011, kSplitMenuColors = 0xF11E;
// The CMYK variant is accepted when reading and taken as JPEG; BlipType writes JPEG under
// kBlipJpeg.
constexpr uint16_t kBlipJpeg = 0xF01D, kBlipPng = 0xF01E, kBlipDib = 0xF01F, kBlipJpegCmyk = 0xF02A;
constexpr uint16_t kPictureShape = 75, kCommentShape = 202;
// Ids without the two top flag bits: the 0x4104 written for a picture is compared as 0x0104 when
// read.
constexpr uint16_t kPropPicture = 0x0104, kPropGroupFlags = 0x03BF;
constexpr uint32_t kIdsPerCluster = 1024;

// `body` is a view into the bytes given to Children, so those bytes must outlive the record.
struct ArtRecord {
  uint16_t version, instance, type;
  std::span<const uint8_t> body;
};

// The records in `data`, one level deep.
std::vector<ArtRecord> Children(std::span<const uint8_t> data, const char* where) {
  std::vector<ArtRecord> out;
  size_t at = 0;
  // Fewer than 8 bytes at the end cannot hold a header and are ignored rather than treated as
  // damage. The condition also keeps the subtraction of `at + 8` below from wrapping.
  while (at + 8 <= data.size()) {
    const uint16_t verInst = LoadU16(&data[at]);
    const uint16_t type = LoadU16(&data[at + 2]);
    const uint32_t length = LoadU32(&data[at + 4]);
    // The length is compared with what is left, not added to `at`, so a huge value cannot overflow
    // the sum.
    if (length > data.size() - at - 8)
      throw FormatError(std::string(where) + " holds a drawing record of " + std::to_string(length) +
                        " bytes where " + std::to_string(data.size() - at - 8) + " are left");
    // The low 4 bits are the version and the other 12 the instance: 0x46A0 gives version 0 and
    // instance 0x46A.
    out.push_back({uint16_t(verInst & 0x0F), uint16_t(verInst >> 4), type, data.subspan(at + 8, length)});
    at += 8 + length;
  }
  return out;
}

// Returns the first match as a pointer into `records`, or null. The vector must stay alive while
// the pointer is used, which is why callers keep it in a named variable.
const ArtRecord* Find(const std::vector<ArtRecord>& records, uint16_t type) {
  for (const ArtRecord& r : records)
    if (r.type == type) return &r;
  return nullptr;
}

// `length` counts the body without these 8 bytes. Version 2 with instance 75 (0x4B) is stored as
// 0x04B2; the instance has room for 12 bits.
void Header(ByteWriter& b, uint16_t version, uint16_t instance, uint16_t type, uint32_t length) {
  b.U16(uint16_t(version | (instance << 4)));
  b.U16(type);
  b.U32(length);
}

struct Property {
  uint16_t id;
  uint32_t value;
};

// Builds a whole FOPT record. Properties are sorted by id without the two flag bits, so 0x4104
// takes its place as 0x0104. The instance holds the number of properties, which ReadDrawing uses
// as its loop bound, and each one takes 6 bytes.
std::vector<uint8_t> Options(std::vector<Property> properties) {
  std::sort(properties.begin(), properties.end(), [](const Property& a, const Property& b) {
    return (a.id & 0x3FFF) < (b.id & 0x3FFF);
  });
  std::vector<uint8_t> out;
  ByteWriter b(out);
  Header(b, 3, uint16_t(properties.size()), kFopt, uint32_t(properties.size() * 6));
  for (const Property& p : properties) {
    b.U16(p.id);
    b.U32(p.value);
  }
  return out;
}

// All three values are even, which says that one 16-byte id precedes the image. Encode writes
// exactly one, so an odd value here would make ReadDrawingGroup skip 16 bytes of the image.
uint16_t BlipInstance(workbook::ImageFormat f) {
  switch (f) {
    case workbook::ImageFormat::Jpeg: return 0x46A;
    case workbook::ImageFormat::Dib: return 0x7A8;
    default: return 0x6E0;
  }
}
uint16_t BlipType(workbook::ImageFormat f) {
  switch (f) {
    case workbook::ImageFormat::Jpeg: return kBlipJpeg;
    case workbook::ImageFormat::Dib: return kBlipDib;
    default: return kBlipPng;
  }
}
// Goes into the FBSE record three times: as the instance of its header and as its first two bytes.
uint8_t StoreType(workbook::ImageFormat f) {
  switch (f) {
    case workbook::ImageFormat::Jpeg: return 5;
    case workbook::ImageFormat::Dib: return 7;
    default: return 6;
  }
}

// A 16-byte id of the image's bytes; readers do not check it.
std::vector<uint8_t> ImageId(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> id(16);
  // Two separate 64-bit hashes, one for each half of the id, so equal bytes give equal ids in
  // every run. The multiplications wrap, which is well defined for unsigned numbers.
  uint64_t h1 = 1469598103934665603ull, h2 = 0x9E3779B97F4A7C15ull;
  for (uint8_t c : bytes) {
    h1 = (h1 ^ c) * 1099511628211ull;
    h2 = (h2 + c) * 0xC2B2AE3D27D4EB4Full;
  }
  for (int i = 0; i < 8; ++i) {
    id[i] = uint8_t(h1 >> (8 * i));
    id[8 + i] = uint8_t(h2 >> (8 * i));
  }
  return id;
}

// The model counts rows and columns from 1 and the file from 0, so each must be at least 1 here: a
// 0 would wrap to 65535. The 18 bytes are nine 16-bit fields.
void Anchor(ByteWriter& b, const workbook::DrawingAnchor& a) {
  Header(b, 0, 0, kClientAnchor, 18);
  b.U16(uint16_t(a.behaviour));
  b.U16(uint16_t(a.firstColumn - 1));
  b.U16(a.firstDx);
  b.U16(uint16_t(a.firstRow - 1));
  b.U16(a.firstDy);
  b.U16(uint16_t(a.lastColumn - 1));
  b.U16(a.lastDx);
  b.U16(uint16_t(a.lastRow - 1));
  b.U16(a.lastDy);
}

// Where a comment's box is drawn when it is shown and has no place of its own: to the right
// of its cell, as Excel places it.
workbook::DrawingAnchor BoxBeside(const workbook::Comment& c) {
  workbook::DrawingAnchor a;
  // The box normally spans from the next column to the third one over. In the last column both
  // ends clamp to that column. A comment in row 10 gets rows 9 to 13, one in row 1 gets rows 1 to
  // 5.
  a.firstColumn = std::min(c.column + 1, workbook::kXlsLimits.columns);
  a.firstDx = 15;
  a.firstRow = std::max(1, c.row - 1);
  a.firstDy = 10;
  a.lastColumn = std::min(c.column + 3, workbook::kXlsLimits.columns);
  a.lastDx = 15;
  a.lastRow = std::min(a.firstRow + 4, workbook::kXlsLimits.rows);
  a.lastDy = 16;
  a.behaviour = workbook::AnchorBehaviour::Move;
  return a;
}

// The body is a chain of sub-records, each with a 2-byte type, a 2-byte size and that many bytes.
// The first (0x15) declares 0x12 = 18 bytes: type, id, flags and 12 zeros. It must stay first,
// since ReadObjectHeader looks for the type at byte 4 and the id at byte 6.
std::vector<uint8_t> ObjRecord(uint16_t type, uint16_t id, bool comment) {
  std::vector<uint8_t> out;
  ByteWriter b(out);
  b.U16(0x15);
  b.U16(0x12);
  b.U16(type);
  b.U16(id);
  b.U16(comment ? 0x4011 : 0x6011);
  b.Zeros(12);
  if (comment) {
    b.U16(0x0D);
    b.U16(0x16);
    b.Zeros(22);
  } else {
    b.U16(0x07);
    b.U16(2);
    b.U16(0xFFFF);
    b.U16(0x08);
    b.U16(2);
    b.U16(1);
  }
  // An empty sub-record of type 0 ends the chain.
  b.U32(0);
  return out;
}

}  // namespace

std::vector<StoredBlip> ReadDrawingGroup(std::span<const uint8_t> data) {
  std::vector<StoredBlip> blips;
  const auto top = Children(data, "MSODRAWINGGROUP");
  const ArtRecord* dgg = Find(top, kDggContainer);
  // A group without its container or without a picture store is no damage: it gives an empty list.
  if (!dgg) return blips;
  const auto parts = Children(dgg->body, "MSODRAWINGGROUP");
  const ArtRecord* store = Find(parts, kBStoreContainer);
  if (!store) return blips;
  for (const ArtRecord& bse : Children(store->body, "the picture store")) {
    StoredBlip blip;
    // The fixed part of an FBSE is 36 bytes. Byte 33 is the length of a name that stands between
    // it and the picture's own record.
    if (bse.type == kFbse && bse.body.size() >= 36) {
      const uint8_t nameLength = bse.body[33];
      // A name length that runs past the body is cut to its end, which leaves `rest` empty and the
      // entry without an image.
      std::span<const uint8_t> rest = bse.body.subspan(std::min<size_t>(36 + nameLength, bse.body.size()));
      const auto inner = Children(rest, "the picture store");
      if (!inner.empty()) {
        const ArtRecord& b = inner.front();
        // Bytes before the image file: 16 for each id and one tag byte. Instance 0x46A is even and
        // skips 17 bytes, 0x46B is odd and skips 33.
        const size_t skip = 16 * ((b.instance & 1) ? 2 : 1) + 1;
        std::optional<workbook::ImageFormat> format;
        if (b.type == kBlipPng) format = workbook::ImageFormat::Png;
        if (b.type == kBlipJpeg || b.type == kBlipJpegCmyk) format = workbook::ImageFormat::Jpeg;
        if (b.type == kBlipDib) format = workbook::ImageFormat::Dib;
        // An unknown type or a record without image bytes leaves `bytes` a null pointer.
        if (format && b.body.size() > skip) {
          blip.format = *format;
          blip.bytes = std::make_shared<const std::vector<uint8_t>>(b.body.begin() + std::ptrdiff_t(skip), b.body.end());
        }
      }
    }
    // Pushed even when nothing could be read. Shapes name their picture by its position in the
    // store, so leaving an entry out would shift every later picture.
    blips.push_back(std::move(blip));
  }
  return blips;
}

std::vector<DrawnShape> ReadDrawing(std::span<const uint8_t> data) {
  std::vector<DrawnShape> shapes;
  const auto top = Children(data, "the sheet's drawing");
  const ArtRecord* dg = Find(top, kDgContainer);
  if (!dg) return shapes;
  // A std::function because the lambda calls itself by name for nested groups. Shapes are appended
  // as they are met, so drawing order holds across groups.
  std::function<void(std::span<const uint8_t>, bool)> group = [&](std::span<const uint8_t> body, bool nested) {
    for (const ArtRecord& r : Children(body, "the sheet's drawing")) {
      if (r.type == kSpgrContainer) {
        group(r.body, true);
        continue;
      }
      if (r.type != kSpContainer) continue;
      const auto parts = Children(r.body, "the sheet's drawing");
      if (!Find(parts, kClientData)) continue;  // the group's own shape
      DrawnShape s;
      s.grouped = nested;
      if (const ArtRecord* fsp = Find(parts, kFsp)) s.type = fsp->instance;
      if (const ArtRecord* opt = Find(parts, kFopt)) {
        // The instance gives the number of properties; the second condition stops at the end of a
        // body too short for that number.
        for (size_t i = 0; i < opt->instance && 6 * i + 6 <= opt->body.size(); ++i) {
          const uint16_t id = LoadU16(&opt->body[6 * i]) & 0x3FFF;
          const uint32_t value = LoadU32(&opt->body[6 * i + 2]);
          if (id == kPropPicture) s.blip = value;
          // The hidden bit 0x02 counts only when 0x00020000 is set as well. The writer's
          // 0x000A0002 reads as hidden, 0x000A0000 as shown.
          if (id == kPropGroupFlags && (value & 0x00020000)) s.hidden = value & 0x02;
        }
      }
      // Without an anchor of full length the shape is kept with the model's default one.
      if (const ArtRecord* anchor = Find(parts, kClientAnchor); anchor && anchor->body.size() >= 18) {
        ByteReader in(anchor->body, "a drawing's anchor");
        workbook::DrawingAnchor& a = s.anchor;
        const uint16_t flags = in.U16();
        // Values other than 0, 2 and 3 are read as Move.
        a.behaviour = flags == 0 ? workbook::AnchorBehaviour::MoveAndSize
                      : flags == 2 ? workbook::AnchorBehaviour::Move
                      : flags == 3 ? workbook::AnchorBehaviour::Absolute
                                   : workbook::AnchorBehaviour::Move;
        // Clamped while still 0-based, then moved to the model's count from 1. With 256 columns, a
        // stored 300 becomes 255 and then column 256.
        a.firstColumn = std::min<int>(in.U16(), workbook::kXlsLimits.columns - 1) + 1;
        a.firstDx = in.U16();
        a.firstRow = std::min<int>(in.U16(), workbook::kXlsLimits.rows - 1) + 1;
        a.firstDy = in.U16();
        a.lastColumn = std::min<int>(in.U16(), workbook::kXlsLimits.columns - 1) + 1;
        a.lastDx = in.U16();
        a.lastRow = std::min<int>(in.U16(), workbook::kXlsLimits.rows - 1) + 1;
        a.lastDy = in.U16();
        // From here on the first row and column are not beyond the last ones.
        if (a.lastRow < a.firstRow) std::swap(a.lastRow, a.firstRow);
        if (a.lastColumn < a.firstColumn) std::swap(a.lastColumn, a.firstColumn);
      }
      shapes.push_back(s);
    }
  };
  // The outermost group holds the sheet's own shapes, so these do not count as grouped.
  const auto parts = Children(dg->body, "the sheet's drawing");
  if (const ArtRecord* root = Find(parts, kSpgrContainer)) group(root->body, false);
  return shapes;
}

std::optional<ObjectHeader> ReadObjectHeader(std::span<const uint8_t> data) {
  // Needs the type and size of the sub-record plus the two fields returned. The size itself is not
  // looked at.
  if (data.size() < 8 || LoadU16(&data[0]) != 0x15) return std::nullopt;
  return ObjectHeader{LoadU16(&data[4]), LoadU16(&data[6])};
}

std::string ReadTextObject(const Record& record) {
  if (record.data.size() < 18) return "";
  // The number of characters stands at byte 10 of the TXO, where EncodeSheetDrawing puts it.
  size_t left = LoadU16(&record.data[10]);
  std::string text;
  // Each continuation starts with its own flag byte, so the text may change between one and two
  // bytes per character from piece to piece. Stopping when `left` reaches 0 keeps the formatting
  // runs that follow from being read as text.
  for (size_t i = 0; i < record.continueStarts.size() && left > 0; ++i) {
    const size_t start = record.continueStarts[i];
    const size_t end = i + 1 < record.continueStarts.size() ? record.continueStarts[i + 1] : record.data.size();
    if (start >= end) continue;
    const bool wide = record.data[start] & 0x01;
    // One byte is the flag. A wide piece of 11 bytes holds (11 - 1) / 2 = 5 characters.
    const size_t available = (end - start - 1) / (wide ? 2 : 1);
    const size_t take = std::min(left, available);
    std::span<const uint8_t> chars(&record.data[start + 1], take * (wide ? 2 : 1));
    if (wide) AppendUtf16LeAsUtf8(text, chars);
    else AppendLatin1AsUtf8(text, chars);
    left -= take;
  }
  // Lines end in LF; a CR before one, or alone, from other writers, is the same end.
  std::string lines;
  // Works on the joined text, so a CR that ends one piece and the LF that starts the next still
  // count as one line end. "a\r\nb" and "a\rb" both give "a\nb".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      lines.push_back('\n');
      continue;
    }
    lines.push_back(text[i]);
  }
  return lines;
}

NoteRecord ReadNote(ByteReader& in) {
  NoteRecord n;
  n.row = in.U16();
  n.column = in.U16();
  n.shown = in.U16() & 0x0002;
  n.objectId = in.U16();
  // With fewer than 3 bytes left the author stays empty instead of failing the record.
  if (in.remaining() >= 3) n.author = ReadBiffString(in);
  return n;
}

uint32_t DrawingGroupWriter::AddDrawing(uint32_t shapes) {
  // The group's own shape takes an id too.
  const uint32_t ids = shapes + 1;
  drawings_.push_back({nextCluster_ * kIdsPerCluster, shapes});
  // Each drawing gets whole clusters, so no two drawings share one. The first starts at id 1024;
  // with 3 shapes it uses 4 ids and the next starts at 2048. With 1024 shapes it uses 1025 ids, so
  // two clusters, and the next starts at 3072.
  nextCluster_ += (ids + kIdsPerCluster - 1) / kIdsPerCluster;
  return uint32_t(drawings_.size());
}

uint32_t DrawingGroupWriter::AddBlip(const workbook::Picture& picture) {
  static const std::vector<uint8_t> kNone;
  const std::vector<uint8_t>& bytes = picture.bytes ? *picture.bytes : kNone;
  for (size_t i = 0; i < blips_.size(); ++i) {
    Blip& b = blips_[i];
    // An image used twice is stored once with a higher use count. Comparing the pointers first
    // avoids comparing the bytes of a shared image. Stored pointers are not null, so the
    // dereference holds.
    if (b.format == picture.format && (b.bytes == picture.bytes || *b.bytes == bytes)) {
      ++b.uses;
      return uint32_t(i + 1);
    }
  }
  // A picture without bytes is stored with an empty vector, because this method and Encode
  // dereference the pointer unchecked.
  blips_.push_back({picture.format,
                    picture.bytes ? picture.bytes : std::make_shared<const std::vector<uint8_t>>(), 1});
  return uint32_t(blips_.size());
}

std::vector<uint8_t> DrawingGroupWriter::Encode() const {
  std::vector<uint8_t> fdgg, store, tail;
  {
    ByteWriter b(fdgg);
    uint32_t clusters = 0, shapes = 0, spidMax = 0;
    std::vector<std::pair<uint32_t, uint32_t>> used;
    for (size_t d = 0; d < drawings_.size(); ++d) {
      uint32_t ids = drawings_[d].shapes + 1;
      shapes += ids;
      // One past the last id used by any drawing.
      spidMax = std::max(spidMax, drawings_[d].firstId + ids);
      // Splits the ids over clusters the same way as AddDrawing reserves them: 1025 ids give one
      // entry of 1024 and one of 1. The two must change together.
      for (; ids > 0; ids -= std::min(ids, kIdsPerCluster)) {
        used.emplace_back(uint32_t(d + 1), std::min(ids, kIdsPerCluster));
        ++clusters;
      }
    }
    Header(b, 0, 0, kFdgg, uint32_t(16 + 8 * used.size()));
    b.U32(spidMax);
    b.U32(clusters + 1);
    b.U32(shapes);
    b.U32(uint32_t(drawings_.size()));
    for (const auto& [dg, n] : used) {
      b.U32(dg);
      b.U32(n);
    }
  }
  // With comments but no pictures `store` stays empty and the container is left out.
  if (!blips_.empty()) {
    std::vector<uint8_t> entries;
    ByteWriter e(entries);
    for (const Blip& blip : blips_) {
      const std::vector<uint8_t> id = ImageId(*blip.bytes);
      // Header (8), id and tag byte (17) and the image. For an image of 100 bytes this is 125, the
      // FBSE's length is 36 + 125 = 161 and the inner record's is 117.
      const uint32_t blipSize = uint32_t(8 + 17 + blip.bytes->size());
      Header(e, 2, StoreType(blip.format), kFbse, 36 + blipSize);
      e.U8(StoreType(blip.format));
      e.U8(StoreType(blip.format));
      e.Bytes(id);
      e.U16(0x00FF);
      e.U32(blipSize);
      e.U32(blip.uses);
      e.U32(0);
      e.U32(0);  // unused, name length, two unused
      Header(e, 0, BlipInstance(blip.format), BlipType(blip.format), 17 + uint32_t(blip.bytes->size()));
      e.Bytes(id);
      e.U8(0xFF);
      e.Bytes(*blip.bytes);
    }
    ByteWriter b(store);
    Header(b, 0xF, uint16_t(blips_.size()), kBStoreContainer, uint32_t(entries.size()));
    b.Bytes(entries);
  }
  {
    std::vector<uint8_t> defaults = Options({{0x00BF, 0x00080008}, {0x0181, 0x08000041}, {0x01C0, 0x08000040}});
    ByteWriter b(tail);
    b.Bytes(defaults);
    Header(b, 0, 4, kSplitMenuColors, 16);
    for (uint32_t c : {0x0800000Du, 0x0800000Cu, 0x08000017u, 0x100000F7u}) b.U32(c);
  }
  std::vector<uint8_t> out;
  ByteWriter b(out);
  Header(b, 0xF, 0, kDggContainer, uint32_t(fdgg.size() + store.size() + tail.size()));
  b.Bytes(fdgg);
  b.Bytes(store);
  b.Bytes(tail);
  return out;
}

std::vector<SheetDrawingPart> EncodeSheetDrawing(const std::vector<workbook::Picture>& pictures,
                                                 const std::vector<workbook::Comment>& comments,
                                                 DrawingGroupWriter& group, std::vector<uint16_t>& noteIds) {
  const uint32_t count = uint32_t(pictures.size() + comments.size());
  // Must come before FirstShapeId, which looks up the drawing registered here.
  const uint32_t drawing = group.AddDrawing(count);
  const uint32_t firstId = group.FirstShapeId(drawing);
  // Each shape's container up to its client data; a comment's text box header apart.
  std::vector<std::vector<uint8_t>> shapes;
  auto shape = [&](uint16_t type, uint32_t id, const std::vector<uint8_t>& options,
                   const workbook::DrawingAnchor& anchor, bool textbox) {
    std::vector<uint8_t> inner;
    ByteWriter i(inner);
    Header(i, 2, type, kFsp, 8);
    i.U32(id);
    i.U32(0x00000A00);
    i.Bytes(options);
    Anchor(i, anchor);
    Header(i, 0, 0, kClientData, 0);
    std::vector<uint8_t> out;
    ByteWriter o(out);
    // For a comment the length includes 8 bytes that are not in `inner`: the text box header,
    // which belongs to this container but is sent later in a record of its own.
    Header(o, 0xF, 0, kSpContainer, uint32_t(inner.size() + (textbox ? 8 : 0)));
    o.Bytes(inner);
    shapes.push_back(std::move(out));
  };
  // `firstId` itself belongs to the group's own shape, so the first picture or comment gets
  // `firstId + 1`. Pictures come before comments, and the loop over `shapes` below tells them
  // apart by that order.
  uint32_t id = firstId;
  for (const workbook::Picture& p : pictures)
    shape(kPictureShape, ++id, Options({{0x007F, 0x00800080}, {0x4104, group.AddBlip(p)}}), p.anchor, false);
  for (const workbook::Comment& c : comments)
    shape(kCommentShape, ++id,
          Options({{0x0080, 0}, {0x00BF, 0x00080008}, {0x0181, 0x08000050}, {0x0183, 0x08000050},
                   {0x01BF, 0x00100010}, {0x0201, 0}, {0x023F, 0x00030003},
                   {kPropGroupFlags, c.visible ? 0x000A0000u : 0x000A0002u}}),
          c.box.value_or(BoxBeside(c)), true);
  // The group's own shape: its container header (8) and a body of 40, made of FSPGR (8 + 16) and
  // FSP (8 + 8).
  uint32_t groupLength = 8 + 40;
  for (const auto& s : shapes) groupLength += uint32_t(s.size());
  // The text box headers, which are missing from the sizes of `shapes`.
  groupLength += uint32_t(comments.size()) * 8;

  std::vector<SheetDrawingPart> parts;
  std::vector<uint8_t> first;
  {
    ByteWriter b(first);
    // 16 is the FDG record with its header and 8 the header of the group container.
    Header(b, 0xF, 0, kDgContainer, 16 + 8 + groupLength);
    Header(b, 0, uint16_t(drawing), kFdg, 8);
    b.U32(count + 1);
    // The last shape id in use, since ids run from `firstId` without gaps.
    b.U32(firstId + count);
    Header(b, 0xF, 0, kSpgrContainer, groupLength);
    Header(b, 0xF, 0, kSpContainer, 40);
    Header(b, 1, 0, kFspgr, 16);
    b.Zeros(16);
    Header(b, 2, 0, kFsp, 8);
    b.U32(firstId);
    b.U32(0x00000005);
  }
  // Filled in the order of `comments`, so noteIds[i] is the id to pass to EncodeNote with
  // comments[i].
  noteIds.clear();
  for (size_t k = 0; k < shapes.size(); ++k) {
    // The opening of the containers goes in front of the first shape, in the same record.
    std::vector<uint8_t> piece = k == 0 ? std::move(first) : std::vector<uint8_t>();
    piece.insert(piece.end(), shapes[k].begin(), shapes[k].end());
    parts.push_back({rec::kMsoDrawing, std::move(piece)});
    // Numbered from 1 across both kinds: after two pictures the first comment has id 3.
    const uint16_t objectId = uint16_t(k + 1);
    const bool comment = k >= pictures.size();
    parts.push_back({rec::kObj, ObjRecord(comment ? 0x19 : 0x08, objectId, comment)});
    if (!comment) continue;
    noteIds.push_back(objectId);
    std::vector<uint8_t> box;
    ByteWriter bb(box);
    Header(bb, 0, 0, kClientTextbox, 0);
    parts.push_back({rec::kMsoDrawing, std::move(box)});
    std::string text = comments[k - pictures.size()].text;
    std::u16string wide = Utf8ToUtf16(text);
    // Longer text is cut, not rejected; the limit counts UTF-16 units.
    if (wide.size() > 32767) wide.resize(32767);
    std::vector<uint8_t> txo;
    ByteWriter t(txo);
    t.U16(0x0212);
    t.U16(0);
    t.Zeros(6);
    t.U16(uint16_t(wide.size()));
    // Size of the two 8-byte runs written at the end; 0 without text, when no continuation follows
    // either.
    t.U16(wide.empty() ? 0 : 16);
    t.U16(0);
    t.U16(0);
    parts.push_back({rec::kTxo, std::move(txo)});
    if (wide.empty()) continue;
    const bool narrow = FitsLatin1(wide);
    // One byte of each record is the flag. The division rounds down, so a two-byte character is
    // not split between records.
    const size_t perRecord = narrow ? rec::kMaxData - 1 : (rec::kMaxData - 1) / 2;
    for (size_t at = 0; at < wide.size(); at += perRecord) {
      std::vector<uint8_t> chunk;
      ByteWriter c(chunk);
      c.U8(narrow ? 0 : 1);
      for (size_t i = at; i < std::min(wide.size(), at + perRecord); ++i) {
        if (narrow) c.U8(uint8_t(wide[i]));
        else c.U16(wide[i]);
      }
      parts.push_back({rec::kContinue, std::move(chunk)});
    }
    // The first run starts at character 0; the second, at the text's length, closes the list.
    std::vector<uint8_t> runs;
    ByteWriter r(runs);
    r.U16(0);
    r.U16(0);
    r.U32(0);
    r.U16(uint16_t(wide.size()));
    r.U16(0);
    r.U32(0);
    parts.push_back({rec::kContinue, std::move(runs)});
  }
  return parts;
}

std::vector<uint8_t> EncodeNote(const workbook::Comment& comment, uint16_t objectId) {
  std::vector<uint8_t> out;
  ByteWriter b(out);
  // Back to counting from 0, as ReadNote leaves it. The flag 0x0002 is the one ReadNote takes as
  // shown.
  b.U16(uint16_t(comment.row - 1));
  b.U16(uint16_t(comment.column - 1));
  b.U16(comment.visible ? 0x0002 : 0);
  b.U16(objectId);
  WriteBiffString(b, comment.author, false, 255);
  b.U8(0);
  return out;
}

}  // namespace kq::xls
