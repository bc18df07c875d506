/*
 * Cuts a byte stream into records, each handed out with its CONTINUE data already joined, so that
 * callers parse one buffer. `pos_` carries the walk: it stands on the next unread header and moves
 * past a record only once its whole body is known to fit. The caller's Record is refilled on each
 * call, so anything kept from it must be copied.
 */
#include "platform/xls/record_reader.h"

#include <string>

#include "platform/xls/byte_order.h"
#include "platform/xls/format_error.h"
#include "platform/xls/record_ids.h"

namespace kq::xls {

bool RecordReader::Next(Record& record) {
  if (pos_ + 4 > stream_.size()) return false;
  uint16_t type = LoadU16(&stream_[pos_]);
  uint16_t length = LoadU16(&stream_[pos_ + 2]);
  if (type == 0 && length == 0) return false;  // padding after the last record
  if (pos_ + 4 + length > stream_.size())
    throw FormatError("record " + HexWord(type) + " at offset " + std::to_string(pos_) +
                      " runs past the end of the stream");
  record.type = type;
  record.offset = pos_;
  record.data.assign(stream_.begin() + pos_ + 4, stream_.begin() + pos_ + 4 + length);
  record.continueStarts.clear();
  pos_ += 4 + length;
  while (pos_ + 4 <= stream_.size() && LoadU16(&stream_[pos_]) == rec::kContinue) {
    uint16_t more = LoadU16(&stream_[pos_ + 2]);
    if (pos_ + 4 + more > stream_.size())
      throw FormatError("CONTINUE record at offset " + std::to_string(pos_) +
                        " runs past the end of the stream");
    // Taken before the insert, the size is where the new part begins: 100 bytes already joined
    // give a start of 100.
    record.continueStarts.push_back(record.data.size());
    record.data.insert(record.data.end(), stream_.begin() + pos_ + 4,
                       stream_.begin() + pos_ + 4 + more);
    pos_ += 4 + more;
  }
  return true;
}

}  // namespace kq::xls
