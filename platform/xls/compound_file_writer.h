#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/xls/compound_file.h"

namespace kq::xls {

// A version-3 compound file (512-byte sectors) with the streams in its root storage.
// Streams under 4096 bytes go to the mini stream. Throws FormatError for a name longer
// than 31 characters or two names equal ignoring case.
std::vector<uint8_t> WriteCompoundFile(const std::vector<CompoundStream>& streams);

// A stream given as the parts it is made of, in order; the bytes stay the caller's.
struct CompoundStreamParts {
  std::string name;
  std::vector<std::span<const uint8_t>> parts;
};

// The same file as pieces to write one after another, so that a big stream goes to the
// file from where its writer holds it instead of being copied into one buffer first: the
// header, each big stream's parts with its last sector padded, then the sectors of the
// mini stream, tables and directory. The streams' parts must outlive the image.
class CompoundFileImage {
 public:
  explicit CompoundFileImage(const std::vector<CompoundStreamParts>& streams);
  // Pieces point into the image's own buffers, which moving keeps where they are.
  CompoundFileImage(CompoundFileImage&&) = default;
  CompoundFileImage(const CompoundFileImage&) = delete;
  CompoundFileImage& operator=(const CompoundFileImage&) = delete;

  const std::vector<std::span<const uint8_t>>& pieces() const { return pieces_; }
  std::vector<uint8_t> Join() const;

 private:
  std::vector<uint8_t> header_;
  std::vector<uint8_t> tail_;
  std::vector<std::span<const uint8_t>> pieces_;
};

}  // namespace kq::xls
