#include "platform/basic/checked_int.h"

#include <gtest/gtest.h>

#include "tests/platform/basic/expect_runtime_error.h"

namespace kq {
namespace {

TEST(CheckedIntTest, Int16OverflowsAtBothEdges) {
  EXPECT_RUNTIME_ERROR(Int16(32767) + Int16(1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int16(-32768) - Int16(1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(-Int16(-32768), ErrorNumber::kOverflow);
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
  EXPECT_EQ((Int16(-181) * Int16(181)).value(), -32761);
  Int16 n(32766);
  ++n;
  EXPECT_EQ(n.value(), 32767);
}

TEST(CheckedIntTest, Int32OverflowsAtBothEdges) {
  EXPECT_RUNTIME_ERROR(Int32(2147483647) + Int32(1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int32(-2147483647 - 1) - Int32(1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(-Int32(-2147483647 - 1), ErrorNumber::kOverflow);
  EXPECT_RUNTIME_ERROR(Int32(65536) * Int32(32768), ErrorNumber::kOverflow);
  EXPECT_EQ((Int32(65536) * Int32(32767)).value(), 2147418112);
  EXPECT_EQ((Int32(32767) + Int32(1)).value(), 32768) << "Long holds what Integer cannot";
}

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

}  // namespace
}  // namespace kq
