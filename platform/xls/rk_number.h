#pragma once
// RK numbers: 30 bits of value and two flags. Bit 0: the value is divided by 100;
// bit 1: the value is a signed integer (else the upper 30 bits of an IEEE double).
#include <cstdint>
#include <cstring>
#include <optional>

namespace kq::xls {

inline double DecodeRk(uint32_t rk) {
  double v;
  if (rk & 0x02) {
    v = double(int32_t(rk) >> 2);
  } else {
    uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&v, &bits, 8);
  }
  return (rk & 0x01) ? v / 100 : v;
}

// The RK form of `v` when one holds it exactly.
inline std::optional<uint32_t> EncodeRk(double v) {
  if (v >= -536870912.0 && v <= 536870911.0 && v == double(int32_t(v)))
    return (uint32_t(int32_t(v)) << 2) | 0x02;
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  if ((bits & 0xFFFFFFFFull) == 0 && ((bits >> 32) & 0x3) == 0) return uint32_t(bits >> 32);
  return std::nullopt;
}

}  // namespace kq::xls
