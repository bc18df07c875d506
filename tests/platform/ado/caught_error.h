#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "platform/basic/runtime_error.h"

namespace kq::ado::testing {

// The RuntimeError `action` raised; a test failure and number 0 when it raised none.
inline RuntimeError CaughtError(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return RuntimeError(0, "");
}

}  // namespace kq::ado::testing
