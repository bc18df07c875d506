#pragma once
#include <cstdint>
#include <string>

#include "platform/basic/api.h"

namespace kq::workbook {

// Protection of one sheet. While `enabled`, cells whose style is locked refuse writes.
// The password is kept only as Excel's 16-bit verifier of it (0 for none): the file holds
// no more, and the same verifier goes back into the file.
struct SheetProtection {
  bool enabled = false;
  uint16_t passwordHash = 0;
  bool objects = false;    // drawings protected too
  bool scenarios = false;  // scenarios protected too
  bool operator==(const SheetProtection&) const = default;
};

// Excel's verifier of a sheet password, from its bytes in the file's code page (for ASCII
// passwords, the text itself): "abc" gives 0xCC1A. 0 for an empty password.
KQ_API uint16_t SheetPasswordHash(const std::string& password);

}  // namespace kq::workbook
