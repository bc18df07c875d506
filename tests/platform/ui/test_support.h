#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/basic/runtime_error.h"

namespace kq::ui::testing {

// Runs `f` and checks that it raises the runtime error `number` with `description`.
inline void ExpectRuntimeError(const std::function<void()>& f, int number,
                               const std::string& description) {
  try {
    f();
    ADD_FAILURE() << "expected runtime error " << number;
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), number);
    EXPECT_EQ(e.description(), description);
  }
}

}  // namespace kq::ui::testing
