/*
 * Int16 and Int32 are held to a range check on arithmetic, on steps such as ++ and on conversion
 * from other number types. A result that does not fit raises kOverflow, and a zero divisor raises
 * kDivisionByZero. The tests work at the edges of each range, where the last fitting value and the
 * first refused one lie side by side.
 */
#include "platform/basic/checked_int.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "tests/platform/basic/expect_runtime_error.h"

namespace kq {
namespace {

TEST(CheckedIntTest, Int16OverflowsAtBothEdges) {
  EXPECT_RUNTIME_ERROR(Int16(32767) + Int16(1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int16(-32768) - Int16(1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(-Int16(-32768), ErrorNumber::kOverflow);
  // 200 * 200 is 40000, which an int holds but Int16 does not, so the check has to look at the
  // wider product before it is narrowed.
  EXPECT_RUNTIME_ERROR(Int16(200) * Int16(200), ErrorNumber::kOverflow);
  Int16 top(32767);
  EXPECT_RUNTIME_ERROR(++top, ErrorNumber::kOverflow);
  EXPECT_EQ(top.value(), 32767) << "a failed step leaves the value as it was";
  Int16 bottom(-32768);
  EXPECT_RUNTIME_ERROR(--bottom, ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(bottom -= Int16(1), ErrorNumber::kOverflow);
  EXPECT_EQ(bottom.value(), -32768);
}

TEST(CheckedIntTest, Int16ReachesItsEdgesWithoutError) {
  EXPECT_EQ((Int16(32766) + Int16(1)).value(), 32767);
  EXPECT_EQ((Int16(-32767) - Int16(1)).value(), -32768);
  EXPECT_EQ((-Int16(32767)).value(), -32767);
  // -181 * 181 is -32761, just inside the lower edge of -32768.
  EXPECT_EQ((Int16(-181) * Int16(181)).value(), -32761);
  Int16 n(32766);
  ++n;
  EXPECT_EQ(n.value(), 32767);
}

TEST(CheckedIntTest, Int32OverflowsAtBothEdges) {
  EXPECT_RUNTIME_ERROR(Int32(2147483647) + Int32(1), ErrorNumber::kOverflow);
  // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
  EXPECT_RUNTIME_ERROR(Int32(-2147483647 - 1) - Int32(1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(-Int32(-2147483647 - 1), ErrorNumber::kOverflow);
  // 65536 * 32768 is 2^31, one more than the largest Int32; the next smaller factor, 32767, still
  // fits.
  EXPECT_RUNTIME_ERROR(Int32(65536) * Int32(32768), ErrorNumber::kOverflow);
  EXPECT_EQ((Int32(65536) * Int32(32767)).value(), 2147418112);
  EXPECT_EQ((Int32(32767) + Int32(1)).value(), 32768) << "Long holds what Integer cannot";
}

// Quotients drop their fraction towards zero and the remainder takes the sign of the dividend, so
// that a = q * b + r: -7 by 2 gives -3 and -1, since -3 * 2 - 1 = -7.
TEST(CheckedIntTest, DivisionTruncatesAndRaisesOnZeroAndOverflow) {
  const struct {
    int16_t a, b, quotient, remainder;
  } cases[] = {
      {7, 2, 3, 1}, {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {0, 5, 0, 0},
      {-32768, 1, -32768, 0}, {32767, -1, -32767, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ((Int16(c.a) / Int16(c.b)).value(), c.quotient) << c.a << " \\ " << c.b;
    EXPECT_EQ((Int16(c.a) % Int16(c.b)).value(), c.remainder) << c.a << " Mod " << c.b;
  }
  EXPECT_RUNTIME_ERROR(Int16(1) / Int16(0), ErrorNumber::kDivisionByZero);
  EXPECT_RUNTIME_ERROR(Int16(1) % Int16(0), ErrorNumber::kDivisionByZero);
  EXPECT_RUNTIME_ERROR(Int16(-32768) / Int16(-1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int32(INT32_MIN) / Int32(-1), ErrorNumber::kOverflow);
  // The quotient would be 2^31 and overflow, yet the remainder is 0. The built-in % is undefined
  // for this pair in 32 bits, so it needs care of its own.
  EXPECT_EQ((Int32(INT32_MIN) % Int32(-1)).value(), 0);
}

TEST(CheckedIntTest, FromWiderValueChecksTheRange) {
  EXPECT_EQ(Int16::From(-32768).value(), -32768);
  EXPECT_EQ(Int16::From(32767).value(), 32767);
  EXPECT_RUNTIME_ERROR(Int16::From(32768), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int16::From(-32769), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int32::From(int64_t{1} << 31), ErrorNumber::kOverflow);
  EXPECT_EQ(Int32::From(-(int64_t{1} << 31)).value(), INT32_MIN);
}

// An assignment such as `Int16 count = recordset->RecordCount();` must not wrap silently:
// every way a value enters the type checks the range, and a fraction rounds as CInt does.
TEST(CheckedIntTest, ConstructionFromOtherNumberTypesIsChecked) {
  const int32_t wide = 40000;
  EXPECT_RUNTIME_ERROR(Int16 n = wide; (void)n, ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int16(-32769), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int32(int64_t{1} << 31), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int32(size_t{3000000000u}), ErrorNumber::kOverflow);
  // uint16_t is as wide as Int16, so comparing sizes is not enough: 40000 kept in the same 16 bits
  // would read as -25536.
  EXPECT_RUNTIME_ERROR(Int16(uint16_t{40000}), ErrorNumber::kOverflow);
  Int16 kept(7);
  EXPECT_RUNTIME_ERROR(kept = 70000, ErrorNumber::kOverflow);
  EXPECT_EQ(kept.value(), 7) << "a refused assignment leaves the value as it was";

  EXPECT_EQ(Int16(int32_t{-32768}).value(), -32768);
  EXPECT_EQ(Int32(int64_t{INT32_MAX}).value(), INT32_MAX);
  EXPECT_EQ(Int16(size_t{12}).value(), 12);

  struct Case {
    double value;
    int expected;  // 0 with `overflows`
    bool overflows;
  };
  // A half goes to the even neighbour, and the range is judged after rounding. So 32767.4 becomes
  // 32767 and fits, 32767.5 becomes 32768 and does not, while -32768.5 goes to the even -32768 and
  // is accepted.
  const Case cases[] = {
      {2.5, 2, false},      {3.5, 4, false},     {-2.5, -2, false},  {2.4999, 2, false},
      {-0.5, 0, false},     {32767.4, 32767, false}, {-32768.5, -32768, false},
      {32767.5, 0, true},   {-32768.6, 0, true}, {1e300, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    if (c.overflows) {
      EXPECT_RUNTIME_ERROR(Int16(c.value), ErrorNumber::kOverflow);
    } else {
      EXPECT_EQ(Int16(c.value).value(), c.expected);
    }
  }
  // NaN compares false with both bounds, so a check that only asks for too small or too large
  // would let it through.
  EXPECT_RUNTIME_ERROR(Int16(std::numeric_limits<double>::quiet_NaN()), ErrorNumber::kOverflow);
  EXPECT_EQ(Int32(2147483646.5).value(), 2147483646);
  EXPECT_RUNTIME_ERROR(Int32(2147483647.5), ErrorNumber::kOverflow);
}

static_assert(Int16(12).value() == 12, "an in-range constant is still a constant expression");

}  // namespace
}  // namespace kq
