#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/xls/byte_order.h"

namespace kq::xls {

// Appends BIFF records to a stream. Data longer than one record continues in CONTINUE
// records; callers whose content has split rules (SST) pass their own pieces to Pieces().
class RecordWriter {
 public:
  explicit RecordWriter(std::vector<uint8_t>& stream) : out_(stream) {}
  void Write(uint16_t type, std::span<const uint8_t> data);
  // The first piece under `type`, each further piece in a CONTINUE record.
  // REQUIRES: every piece holds at most rec::kMaxData bytes.
  void Pieces(uint16_t type, const std::vector<std::vector<uint8_t>>& pieces);
  // One record whose data `fill(ByteWriter&)` writes.
  template <typename Fill>
  void Record(uint16_t type, Fill fill) {
    scratch_.clear();
    ByteWriter b(scratch_);
    fill(b);
    Write(type, scratch_);
  }
  void U16Record(uint16_t type, uint16_t v) {
    Record(type, [&](ByteWriter& b) { b.U16(v); });
  }
  // A whole record, header included, that its caller has built: the way cells, a save's
  // most numerous records, go in with one copy.
  // REQUIRES: record holds its 4-byte header and at most rec::kMaxData bytes of data.
  void Append(std::span<const uint8_t> record) { out_.insert(out_.end(), record.begin(), record.end()); }
  size_t position() const { return out_.size(); }
  std::vector<uint8_t>& stream() { return out_; }

 private:
  void One(uint16_t type, std::span<const uint8_t> data);
  std::vector<uint8_t>& out_;
  std::vector<uint8_t> scratch_;
};

}  // namespace kq::xls
