#pragma once
#include <cstdint>
#include <vector>

#include "platform/xls/compound_file.h"

namespace kq::xls {

// A version-3 compound file (512-byte sectors) with the streams in its root storage.
// Streams under 4096 bytes go to the mini stream. Throws FormatError for a name longer
// than 31 characters or two names equal ignoring case.
std::vector<uint8_t> WriteCompoundFile(const std::vector<CompoundStream>& streams);

}  // namespace kq::xls
