#include "platform/workbook/sheet_protection.h"

namespace kq::workbook {

uint16_t SheetPasswordHash(const std::string& password) {
  if (password.empty()) return 0;
  // Excel uses at most the first 15 bytes.
  const std::string used = password.substr(0, 15);
  // Each byte from the last to the first, then the length, rotated through 15 bits.
  uint16_t v = 0;
  auto step = [&v](uint8_t byte) {
    v = uint16_t(((v >> 14) & 1) | ((v << 1) & 0x7FFF));
    v ^= byte;
  };
  for (auto it = used.rbegin(); it != used.rend(); ++it) step(uint8_t(*it));
  step(uint8_t(used.size()));
  return uint16_t(v ^ 0xCE4B);
}

}  // namespace kq::workbook
