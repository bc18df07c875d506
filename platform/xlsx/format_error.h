#pragma once
#include <stdexcept>
#include <string>

namespace kq::xlsx {

// A package that is not a readable workbook: damaged, cut short, unsafe to inflate or
// parse. Thrown inside the codec and turned into RuntimeError 1004 at its boundary.
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace kq::xlsx
