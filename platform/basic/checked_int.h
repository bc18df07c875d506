#pragma once
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/basic/number.h"
#include "platform/basic/runtime_error.h"

namespace kq {

// A whole number of the original runtime's Integer (16-bit) or Long (32-bit) type: any
// value or result that leaves the range raises error 6, "Overflow", instead of wrapping.
template <class T>
class Checked {
 public:
  using value_type = T;
  constexpr Checked() = default;
  constexpr Checked(T v) : v_(v) {}
  // From any other whole number (int, int64_t, size_t, ...): raises 6 when it does not fit,
  // so that `Int16 n = some_long;` cannot wrap. A bool converts as C++ converts it (0 or 1).
  template <std::integral U>
    requires(!std::same_as<U, T> && !std::same_as<U, bool>)
  constexpr Checked(U v) : v_(Narrow(v)) {}
  // From a fraction, as the runtime assigns a Double to a whole number: halves round to
  // even, and 6 when the result does not fit (NaN included).
  template <std::floating_point U>
  Checked(U v) : v_(Round(static_cast<double>(v))) {}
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
  template <class U>
  static constexpr T Narrow(U v) {
    if (!std::in_range<T>(v)) throw RuntimeError(ErrorNumber::kOverflow);
    return static_cast<T>(v);
  }
  static T Round(double v) {
    const double r = RoundHalfEven(v);
    if (!(r >= std::numeric_limits<T>::min() && r <= std::numeric_limits<T>::max()))
      throw RuntimeError(ErrorNumber::kOverflow);
    return static_cast<T>(r);
  }

  T v_ = 0;
};

using Int16 = Checked<int16_t>;  // the runtime's Integer
using Int32 = Checked<int32_t>;  // the runtime's Long

}  // namespace kq
