/*
 * Frames data as records, a 4-byte header of type and length and then the bytes, appended to a
 * stream the caller owns. Write splits by size alone, while Pieces keeps the caller's split; both
 * end in One.
 */
#include "platform/xls/record_writer.h"

#include <algorithm>

#include "platform/xls/byte_order.h"
#include "platform/xls/record_ids.h"

namespace kq::xls {

// `data` must not view `out_`, which the first insert may reallocate.
void RecordWriter::One(uint16_t type, std::span<const uint8_t> data) {
  uint8_t head[4];
  StoreU16(head, type);
  StoreU16(head + 2, uint16_t(data.size()));
  out_.insert(out_.end(), head, head + 4);
  out_.insert(out_.end(), data.begin(), data.end());
}

void RecordWriter::Write(uint16_t type, std::span<const uint8_t> data) {
  if (data.size() <= rec::kMaxData) {
    One(type, data);
    return;
  }
  size_t first = std::min(data.size(), rec::kMaxData);
  One(type, data.first(first));
  for (size_t pos = first; pos < data.size(); pos += rec::kMaxData)
    One(rec::kContinue, data.subspan(pos, std::min(rec::kMaxData, data.size() - pos)));
}

void RecordWriter::Pieces(uint16_t type, const std::vector<std::vector<uint8_t>>& pieces) {
  for (size_t i = 0; i < pieces.size(); ++i) One(i == 0 ? type : rec::kContinue, pieces[i]);
}

}  // namespace kq::xls
