#pragma once
// Workbook streams put together record by record, for files no writer of ours would make:
// sheet entries that share a body, sheets without their end, thousands of shared formulas.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xls/byte_order.h"
#include "platform/xls/compound_file_writer.h"
#include "platform/xls/record_ids.h"
#include "platform/xls/record_writer.h"

namespace kq::xls::testing {

class Records {
 public:
  Records& Add(uint16_t type, const std::vector<uint8_t>& data) {
    RecordWriter(bytes_).Write(type, data);
    return *this;
  }
  template <typename Fill>
  Records& Add(uint16_t type, Fill fill) {
    RecordWriter(bytes_).Record(type, fill);
    return *this;
  }
  Records& Bof(uint16_t kind) {
    return Add(rec::kBof, [&](ByteWriter& b) {
      b.U16(rec::kBiff8);
      b.U16(kind);
      b.Zeros(12);
    });
  }
  Records& Eof() { return Add(rec::kEof, std::vector<uint8_t>{}); }
  Records& Number(int row, int column, double value, uint16_t xf = 15) {
    return Add(rec::kNumber, [&](ByteWriter& b) {
      b.U16(uint16_t(row));
      b.U16(uint16_t(column));
      b.U16(xf);
      b.F64(value);
    });
  }
  // A LABEL cell with 8-bit characters, at most one record's worth (8215).
  Records& Label(int row, int column, const std::string& text, uint16_t xf = 15) {
    return Add(rec::kLabel, [&](ByteWriter& b) {
      b.U16(uint16_t(row));
      b.U16(uint16_t(column));
      b.U16(xf);
      b.U16(uint16_t(text.size()));
      b.U8(0);
      for (char c : text) b.U8(uint8_t(c));
    });
  }
  // A FORMAT record with 8-bit characters.
  Records& Format(uint16_t index, const std::string& text) {
    return Add(rec::kFormat, [&](ByteWriter& b) {
      b.U16(index);
      b.U16(uint16_t(text.size()));
      b.U8(0);
      for (char c : text) b.U8(uint8_t(c));
    });
  }
  // A cell XF with font 0 and number format `format`.
  Records& Xf(uint16_t format) {
    return Add(rec::kXf, [&](ByteWriter& b) {
      b.U16(0);
      b.U16(format);
      b.U16(0x0001);  // locked, parent style 0
      b.Zeros(14);
    });
  }
  // Cells (row, column) to (lastRow, column) sharing "=<cell above>+1", as Excel writes a
  // filled-down column: a FORMULA pointing at the first cell, the SHRFMLA after the first.
  Records& SharedColumn(int row, int lastRow, int column) {
    for (int r = row; r <= lastRow; ++r) {
      Add(rec::kFormula, [&](ByteWriter& b) {
        b.U16(uint16_t(r));
        b.U16(uint16_t(column));
        b.U16(15);
        b.F64(0);
        b.U16(0x0008);  // part of a shared formula
        b.U32(0);
        b.U16(5);
        b.U8(0x01);  // ptgExp to the first cell
        b.U16(uint16_t(row));
        b.U16(uint16_t(column));
      });
      if (r != row) continue;
      Add(rec::kShrFmla, [&](ByteWriter& b) {
        b.U16(uint16_t(row));
        b.U16(uint16_t(lastRow));
        b.U8(uint8_t(column));
        b.U8(uint8_t(column));
        b.U8(0);
        b.U8(uint8_t(std::min(lastRow - row + 1, 255)));
        b.U16(9);
        b.U8(0x4C);     // ptgRefN, value class: one row up, same column
        b.U16(0xFFFF);
        b.U16(0xC000);
        b.U8(0x1E);     // + 1
        b.U16(1);
        b.U8(0x03);
      });
    }
    return *this;
  }
  Records& Append(const Records& more) {
    bytes_.insert(bytes_.end(), more.bytes_.begin(), more.bytes_.end());
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// One BOUNDSHEET entry and what it points at.
struct SheetEntry {
  std::string name;
  Records body;          // the records between the sheet's BOF and EOF
  bool ends = true;      // false: the body has no EOF
  int bodyOf = -1;       // >= 0: no body of its own, it points into entry bodyOf's
  size_t intoBody = 0;   // bytes past the start of that body
  long at = -1;          // >= 0: no body of its own, it points at this stream offset
  uint16_t kind = 0;     // 0 worksheet, 2 chart
};

// A Workbook stream: BOF, `globals`, the BOUNDSHEETs, EOF (unless !globalsEnd), then the
// bodies in entry order, each BOUNDSHEET holding its body's offset.
inline std::vector<uint8_t> WorkbookStream(const std::vector<SheetEntry>& sheets,
                                           const Records& globals = Records(),
                                           bool globalsEnd = true) {
  auto boundSheet = [](uint32_t offset, const SheetEntry& s) {
    std::vector<uint8_t> d;
    ByteWriter b(d);
    b.U32(offset);
    b.U8(0);
    b.U8(uint8_t(s.kind));
    b.U8(uint8_t(s.name.size()));
    b.U8(0);
    for (char c : s.name) b.U8(uint8_t(c));
    return d;
  };
  Records head;
  head.Bof(rec::kBofGlobals).Append(globals);
  size_t globalsSize = head.size() + (globalsEnd ? 4 : 0);
  for (const SheetEntry& s : sheets) globalsSize += 4 + boundSheet(0, s).size();
  std::vector<uint32_t> offsets(sheets.size());
  Records bodies;
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].bodyOf >= 0 || sheets[i].at >= 0) continue;
    offsets[i] = uint32_t(globalsSize + bodies.size());
    bodies.Bof(rec::kBofWorksheet).Append(sheets[i].body);
    if (sheets[i].ends) bodies.Eof();
  }
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].bodyOf >= 0) offsets[i] = uint32_t(offsets[sheets[i].bodyOf] + sheets[i].intoBody);
    if (sheets[i].at >= 0) offsets[i] = uint32_t(sheets[i].at);
  }
  for (size_t i = 0; i < sheets.size(); ++i) head.Add(rec::kBoundSheet, boundSheet(offsets[i], sheets[i]));
  if (globalsEnd) head.Eof();
  head.Append(bodies);
  return head.bytes();
}

inline std::vector<uint8_t> CompoundFileOf(const std::vector<uint8_t>& workbookStream) {
  return WriteCompoundFile({{"Workbook", workbookStream}});
}

}  // namespace kq::xls::testing
