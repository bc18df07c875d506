#pragma once
// Now() held at one moment for a scope, so that what a file saves with NOW() and what a
// comparison computes agree.
#include "platform/basic/clock.h"
#include "platform/basic/date.h"

namespace kq::test {

struct FixedClock {
  FixedClock() { SetClock(Date::FromYmdHms(2024, 1, 31, 9, 30, 5)); }
  ~FixedClock() { ResetClock(); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

}  // namespace kq::test
