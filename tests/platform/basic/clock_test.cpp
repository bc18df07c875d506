/*
 * SetClock pins Now and Today to a given moment until ResetClock hands them back to the system's
 * local time. That moment is shared state which outlives a test body, so the fixture resets it
 * after each test.
 */
#include "platform/basic/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace kq {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetClock(); }
};

TEST_F(ClockTest, SetClockFixesNowAndToday) {
  const Date set = Date::FromYmdHms(2024, 1, 31, 9, 30, 5);
  SetClock(set);
  EXPECT_EQ(Now(), set);
  EXPECT_EQ(Today(), Date::FromYmd(2024, 1, 31));
  EXPECT_EQ(Now().Format("yyyymmddhhnnss"), "20240131093005");
  // Serial 0 must not double as a mark for "no time set".
  SetClock(Date(0));
  EXPECT_EQ(Now().serial(), 0) << "the zero date is a time like any other";
}

TEST_F(ClockTest, ResetClockReturnsToTheSystemsLocalTime) {
  SetClock(Date::FromYmd(2001, 1, 1));
  ResetClock();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // std::tm counts years from 1900 and months from 0, hence the two offsets.
  const Date system = Date::FromYmdHms(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                       local.tm_hour, local.tm_min, local.tm_sec);
  // Read one after the other: the two differ by the moment between the reads at most.
  EXPECT_LT(std::fabs(Now().serial() - system.serial()) * 86400, 5.0);
  EXPECT_EQ(Now().serial(), std::round(Now().serial() * 86400) / 86400)
      << "whole seconds, like the runtime's Now";
}

}  // namespace
}  // namespace kq
