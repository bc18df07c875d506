#pragma once
#include <cstdint>
#include <span>
#include <vector>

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
  size_t position() const { return out_.size(); }
  std::vector<uint8_t>& stream() { return out_; }

 private:
  void One(uint16_t type, std::span<const uint8_t> data);
  std::vector<uint8_t>& out_;
};

}  // namespace kq::xls
