#pragma once
#include <cstdint>

#include "platform/xls/byte_order.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_writer.h"

namespace kq::xls {

// The BOF record that opens a substream (rec::kBofGlobals, rec::kBofWorksheet): BIFF8 with
// the build, year and history fields that Excel 97 writes.
inline void WriteBof(RecordWriter& w, uint16_t substream) {
  w.Record(rec::kBof, [substream](ByteWriter& b) {
    b.U16(rec::kBiff8);
    b.U16(substream);
    b.U16(0x0DBB);  // build
    b.U16(0x07CC);  // year
    b.U32(0x000100C1);
    b.U32(0x00000406);
  });
}

}  // namespace kq::xls
