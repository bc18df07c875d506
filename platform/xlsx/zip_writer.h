#pragma once
// A zip package built in memory, part by part: each part's XML is deflated as it is
// written, so a large sheet is held only compressed. Entries carry their sizes in the local
// headers, a fixed time stamp (equal workbooks give equal files) and ASCII names.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kq::xlsx {

class ZipWriter {
 public:
  ZipWriter();
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Starts the part `name`; what Write receives until the next Begin or Finish is its content.
  void Begin(std::string name);
  void Write(std::string_view bytes);
  // Closes the last part and appends the central directory. Throws RuntimeError 1004 when
  // the package outgrows what a zip without its 64-bit extension can hold.
  void Finish();
  // The package in pieces, after Finish.
  std::vector<std::string_view> Pieces() const;
  std::string Join() const;

 private:
  void EndPart();
  struct Part;
  std::vector<std::unique_ptr<Part>> parts_;
  std::string directory_;
  struct Deflater;
  std::unique_ptr<Deflater> deflater_;
  bool finished_ = false;
};

}  // namespace kq::xlsx
