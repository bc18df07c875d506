/*
 * Pins down what SkipOnFailure swallows: a RuntimeError ends its own step and later steps still
 * run, while a std::logic_error reaches the caller.
 */
#include "module/skip_on_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/basic/runtime_error.h"

namespace kq::common {
namespace {

TEST(SkipOnFailure, ARuntimeFailureEndsOnlyItsOwnStep) {
  std::vector<int> done;
  SkipOnFailure([&] {
    done.push_back(1);
    throw RuntimeError(ErrorNumber::kObjectNotSet);
    // Not reached; a 99 in done would show the step continued past its throw.
    done.push_back(99);
  });
  SkipOnFailure([&] { done.push_back(2); });
  SkipOnFailure([&] { throw RuntimeError(1004, "Unable to set the PrintArea property"); });
  SkipOnFailure([&] { done.push_back(3); });
  EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
}

TEST(SkipOnFailure, AFaultThatIsNotTheRuntimesStillPropagates) {
  EXPECT_THROW(SkipOnFailure([] { throw std::logic_error("broken invariant"); }),
               std::logic_error);
}

}  // namespace
}  // namespace kq::common
