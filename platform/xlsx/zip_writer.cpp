/*
 * Assembles a zip package in memory, deflating each part as its bytes arrive. Begin ends the
 * previous part and starts the next, Write feeds the latest one, and Finish ends the last part and
 * builds the central directory. A local header needs the CRC and both sizes, so it is built at the
 * part's end and kept apart from the data. Pieces then lists headers, data and directory in file
 * order, and Join copies them into one string.
 */
#include "platform/xlsx/zip_writer.h"

#include <zlib.h>

#include <limits>
#include <new>

#include "platform/basic/runtime_error.h"

namespace kq::xlsx {
namespace {

// Level 1 deflates XML about four times as fast as the default for a sixth more bytes.
constexpr int kLevel = 1;
// With a fixed time and date the package's bytes do not depend on the clock.
constexpr uint16_t kDosTime = 0;           // 00:00:00
// The year since 1980 sits above bit 9, the month in bits 5 to 8 and the day in the low five,
// giving 33.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01

void U16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}
// Zip fields are little-endian: 0x04034B50 comes out as the bytes 50 4B 03 04, "PK" and then 3, 4.
void U32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

[[noreturn]] void TooLarge() {
  throw RuntimeError(ErrorNumber::kApplication,
                     "Cannot write the workbook: it would be larger than the 4 GB an .xlsx package can hold here");
}

}  // namespace

struct ZipWriter::Part {
  std::string name;
  std::string header;  // the local header, filled in at the part's end
  std::string data;    // deflated
  uint32_t crc = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
};

struct ZipWriter::Deflater {
  z_stream z{};
  Deflater() {
    // Negative window bits select raw deflate without the zlib header and checksum, as zip entries
    // require.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  }
  ~Deflater() { deflateEnd(&z); }
  // Deflates straight into the spare capacity of part.data: the string is resized to its full
  // capacity, zlib fills the tail, and the second resize cuts it back to the bytes produced.
  void Run(Part& part, std::string_view in, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    for (;;) {
      if (part.data.capacity() - part.data.size() < 16384) part.data.reserve(part.data.capacity() * 2 + 65536);
      const size_t before = part.data.size();
      const size_t room = part.data.capacity() - before;
      part.data.resize(part.data.capacity());
      z.next_out = reinterpret_cast<Bytef*>(part.data.data() + before);
      z.avail_out = uInt(room);
      const int rc = deflate(&z, flush);
      part.data.resize(before + (room - z.avail_out));
      if (rc == Z_STREAM_END) return;
      // Z_BUF_ERROR only means that no progress was possible, for example with empty input, and
      // the stream remains usable.
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::bad_alloc();
      // zlib may still hold output back at this point; later calls deliver it. With Z_FINISH the
      // loop runs on until Z_STREAM_END.
      if (flush == Z_NO_FLUSH && z.avail_in == 0) return;
    }
  }
};

ZipWriter::ZipWriter() : deflater_(std::make_unique<Deflater>()) {}
ZipWriter::~ZipWriter() = default;

void ZipWriter::Begin(std::string name) {
  if (!parts_.empty()) EndPart();
  auto part = std::make_unique<Part>();
  part->name = std::move(name);
  parts_.push_back(std::move(part));
  // One deflate state serves all parts; the reset keeps a part from referring back to the previous
  // one's data.
  deflateReset(&deflater_->z);
}

void ZipWriter::Write(std::string_view bytes) {
  // A part must have been begun, since back() on an empty vector is undefined.
  Part& part = *parts_.back();
  // The CRC and the size cover the bytes before compression.
  part.crc = uint32_t(crc32_z(part.crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  part.size += bytes.size();
  deflater_->Run(part, bytes, Z_NO_FLUSH);
}

void ZipWriter::EndPart() {
  Part& part = *parts_.back();
  deflater_->Run(part, {}, Z_FINISH);
  // Every part stays in memory until the package is handed out, so the slack left by growing is
  // given back.
  part.data.shrink_to_fit();
  // 0xFFFFFFFF in a 32-bit size field is the Zip64 marker, so the largest plain value is one less.
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max() - 1;
  if (part.size > kMax || part.data.size() > kMax) TooLarge();
  std::string& h = part.header;
  U32(h, 0x04034B50);
  U16(h, 20);  // version needed: deflate
  U16(h, 0);   // flags
  U16(h, 8);   // deflate
  U16(h, kDosTime);
  U16(h, kDosDate);
  U32(h, part.crc);
  U32(h, uint32_t(part.data.size()));
  U32(h, uint32_t(part.size));
  U16(h, uint16_t(part.name.size()));
  U16(h, 0);
  h += part.name;
}

void ZipWriter::Finish() {
  if (finished_) return;
  if (!parts_.empty()) EndPart();
  uint64_t offset = 0;
  for (auto& p : parts_) {
    // Offsets count from the start of the package. A 13-byte name makes a header of 30 + 13 = 43
    // bytes, so with 500 bytes of data the next part starts at 543.
    p->offset = offset;
    offset += p->header.size() + p->data.size();
  }
  // `offset` is now where the directory starts. The count 0xFFFF is a Zip64 marker too, which
  // leaves 65,534 parts at most.
  if (offset > std::numeric_limits<uint32_t>::max() - 1 || parts_.size() >= 0xFFFF) TooLarge();
  std::string& d = directory_;
  for (const auto& p : parts_) {
    U32(d, 0x02014B50);
    U16(d, 20);  // made by: MS-DOS attributes, version 2.0
    U16(d, 20);
    U16(d, 0);
    U16(d, 8);
    U16(d, kDosTime);
    U16(d, kDosDate);
    U32(d, p->crc);
    U32(d, uint32_t(p->data.size()));
    U32(d, uint32_t(p->size));
    U16(d, uint16_t(p->name.size()));
    U16(d, 0);  // extra
    U16(d, 0);  // comment
    U16(d, 0);  // disk
    U16(d, 0);  // internal attributes
    U32(d, 0);  // external attributes
    U32(d, uint32_t(p->offset));
    d += p->name;
  }
  // Taken before the end record is appended to the same string, because the record states the
  // directory's size without itself.
  const uint32_t directorySize = uint32_t(d.size());
  U32(d, 0x06054B50);
  U16(d, 0);
  U16(d, 0);
  U16(d, uint16_t(parts_.size()));
  U16(d, uint16_t(parts_.size()));
  U32(d, directorySize);
  U32(d, uint32_t(offset));
  U16(d, 0);
  finished_ = true;
}

// The views point into this writer and must not outlive it. Call Finish first: until then the
// directory is empty and the last part has no header. The order must match the offsets Finish
// assigned.
std::vector<std::string_view> ZipWriter::Pieces() const {
  std::vector<std::string_view> pieces;
  for (const auto& p : parts_) {
    pieces.emplace_back(p->header);
    pieces.emplace_back(p->data);
  }
  pieces.emplace_back(directory_);
  return pieces;
}

std::string ZipWriter::Join() const {
  std::string all;
  for (std::string_view piece : Pieces()) all.append(piece);
  return all;
}

}  // namespace kq::xlsx
