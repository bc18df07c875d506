#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/workbook/drawing_anchor.h"

namespace kq::workbook {

enum class ImageFormat : uint8_t { Png, Jpeg, Dib };

// A picture on a sheet. Its bytes are the image file as stored (a DIB without the 14-byte
// file header), shared between copies: a logo pasted into every block is held once.
struct Picture {
  DrawingAnchor anchor;
  ImageFormat format = ImageFormat::Png;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::string name;
  bool operator==(const Picture& o) const {
    return anchor == o.anchor && format == o.format && name == o.name &&
           (bytes == o.bytes || (bytes && o.bytes && *bytes == *o.bytes));
  }
};

}  // namespace kq::workbook
