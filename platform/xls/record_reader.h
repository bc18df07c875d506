#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace kq::xls {

// One record with the data of the CONTINUE records that follow it appended.
// `continueStarts` holds where each CONTINUE's data begins in `data`, for the records
// (SST) whose content restarts at those boundaries.
struct Record {
  uint16_t type = 0;
  size_t offset = 0;  // of the record header in the stream
  std::vector<uint8_t> data;
  std::vector<size_t> continueStarts;
};

// Walks the records of a BIFF stream. A header or body that runs past the end throws
// FormatError with the offset; zero padding after the last record ends the walk.
class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> stream) : stream_(stream) {}
  // Reads the next record; false at the end of the stream.
  bool Next(Record& record);
  size_t position() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }
  size_t size() const { return stream_.size(); }

 private:
  std::span<const uint8_t> stream_;
  size_t pos_ = 0;
};

}  // namespace kq::xls
