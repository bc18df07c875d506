#pragma once
// All little-endian packing of the codec. Readers are bounds-checked and throw
// FormatError naming the offset; writers append to a byte vector.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/xls/format_error.h"

namespace kq::xls {

inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
  // Each byte is widened before the shift, because a plain byte promotes to signed int and 0x80 <<
  // 24 does not fit there.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
         (uint32_t(p[3]) << 24);
}
inline uint64_t LoadU64(const uint8_t* p) {
  return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32);
}
inline double LoadF64(const uint8_t* p) {
  uint64_t bits = LoadU64(p);
  double value;
  // memcpy carries the bit pattern over unchanged; reading the integer through a double pointer
  // would break the aliasing rules.
  std::memcpy(&value, &bits, 8);
  return value;
}

inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void StoreU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void StoreF64(uint8_t* p, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  StoreU64(p, bits);
}

// Appends little-endian values to a growing buffer.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    size_t at = Grow(2);
    StoreU16(&out_[at], v);
  }
  void U32(uint32_t v) {
    size_t at = Grow(4);
    StoreU32(&out_[at], v);
  }
  void U64(uint64_t v) {
    size_t at = Grow(8);
    StoreU64(&out_[at], v);
  }
  void F64(double v) {
    size_t at = Grow(8);
    StoreF64(&out_[at], v);
  }
  // Through the same growth as every value: GCC 12 sees no bound for a vector insert after a
  // resize and warns of one.
  void Bytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    size_t at = Grow(bytes.size());
    std::memcpy(&out_[at], bytes.data(), bytes.size());
  }
  void Zeros(size_t count) { Grow(count); }  // resize value-initialises: zeros
  size_t size() const { return out_.size(); }

 private:
  // Returns an index rather than a pointer, since resize may move the buffer; callers take the
  // address only afterwards.
  size_t Grow(size_t n) {
    size_t at = out_.size();
    out_.resize(at + n);
    return at;
  }
  std::vector<uint8_t>& out_;
};

// Reads little-endian values from a span; every read past the end throws FormatError
// naming `what` and the offset, so damaged input never reads out of bounds.
class ByteReader {
 public:
  // `baseOffset` only shifts the offsets in error messages; position() and Seek stay relative to
  // the span.
  ByteReader(std::span<const uint8_t> bytes, std::string what, size_t baseOffset = 0)
      : bytes_(bytes), what_(std::move(what)), base_(baseOffset) {}

  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return LoadU16(Take(2)); }
  uint32_t U32() { return LoadU32(Take(4)); }
  uint64_t U64() { return LoadU64(Take(8)); }
  double F64() { return LoadF64(Take(8)); }
  // A view into the source bytes, not a copy, so it lasts only as long as they do.
  std::span<const uint8_t> Bytes(size_t n) { return {Take(n), n}; }
  void Skip(size_t n) { Take(n); }

  size_t position() const { return pos_; }
  size_t remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  void Seek(size_t pos) {
    if (pos > bytes_.size()) Fail(pos - pos_);
    pos_ = pos;
  }
  const std::string& what() const { return what_; }
  size_t baseOffset() const { return base_; }

 private:
  const uint8_t* Take(size_t n) {
    // pos_ never exceeds the size, so the subtraction cannot wrap, while pos_ + n could for a huge
    // n. A refused read leaves the position where it was.
    if (n > bytes_.size() - pos_) Fail(n);
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }
  [[noreturn]] void Fail(size_t n) const {
    throw FormatError(what_ + " is truncated: " + std::to_string(n) + " bytes needed at offset " +
                      std::to_string(base_ + pos_) + ", " + std::to_string(bytes_.size() - pos_) +
                      " left");
  }

  std::span<const uint8_t> bytes_;
  std::string what_;
  size_t base_;
  size_t pos_ = 0;
};

}  // namespace kq::xls
