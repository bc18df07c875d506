#pragma once
#include <cstdint>
#include <limits>

#include "platform/basic/runtime_error.h"

namespace kq {

// A whole number of the original runtime's Integer (16-bit) or Long (32-bit) type: any
// result that leaves the range raises error 6, "Overflow", instead of wrapping.
template <class T>
class Checked {
 public:
  using value_type = T;
  constexpr Checked() = default;
  constexpr Checked(T v) : v_(v) {}
  // From a wider value: raises 6 when it does not fit.
  static Checked From(int64_t v) {
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
      throw RuntimeError(ErrorNumber::kOverflow);
    return Checked(static_cast<T>(v));
  }
  constexpr T value() const { return v_; }
  constexpr operator T() const { return v_; }

  friend Checked operator+(Checked a, Checked b) { return From(int64_t{a.v_} + b.v_); }
  friend Checked operator-(Checked a, Checked b) { return From(int64_t{a.v_} - b.v_); }
  friend Checked operator*(Checked a, Checked b) { return From(int64_t{a.v_} * b.v_); }
  // The runtime's "\" and Mod: the quotient truncated toward zero, the remainder with the
  // sign of the dividend; a zero divisor raises 11, "Division by zero".
  friend Checked operator/(Checked a, Checked b) {
    if (b.v_ == 0) throw RuntimeError(ErrorNumber::kDivisionByZero);
    return From(int64_t{a.v_} / b.v_);
  }
  friend Checked operator%(Checked a, Checked b) {
    if (b.v_ == 0) throw RuntimeError(ErrorNumber::kDivisionByZero);
    return From(int64_t{a.v_} % b.v_);
  }
  Checked operator-() const { return From(-int64_t{v_}); }
  Checked& operator+=(Checked b) { return *this = *this + b; }
  Checked& operator-=(Checked b) { return *this = *this - b; }
  Checked& operator++() { return *this += Checked(1); }
  Checked& operator--() { return *this -= Checked(1); }

 private:
  T v_ = 0;
};

using Int16 = Checked<int16_t>;  // the runtime's Integer
using Int32 = Checked<int32_t>;  // the runtime's Long

}  // namespace kq
