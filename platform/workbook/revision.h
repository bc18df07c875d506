#pragma once
#include <cstdint>

namespace kq::workbook {

// A number never handed out before in this process: parts of a workbook that change take a
// new one, so that a part which replaced another at the same address is never taken for it.
uint64_t NextRevision();

}  // namespace kq::workbook
