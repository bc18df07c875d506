/*
 * Gives the process its time: a Date that was set, or else the system's local time, with one mutex
 * guarding the set value.
 */
#include "platform/basic/clock.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace kq {

namespace {

std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}

std::optional<Date>& SetTime() {
  static std::optional<Date> t;
  return t;
}

}  // namespace

Date Now() {
  {
    // The lock ends with this block, so the system clock is read without holding it.
    std::lock_guard<std::mutex> lock(ClockMutex());
    if (SetTime()) return *SetTime();
  }
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return Date::FromYmdHms(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec);
}

Date Today() { return Now().DatePart(); }

void SetClock(Date now) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  SetTime() = now;
}

void ResetClock() {
  std::lock_guard<std::mutex> lock(ClockMutex());
  SetTime().reset();
}

}  // namespace kq
