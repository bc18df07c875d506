/*
 * Calls the step once and swallows only RuntimeError; whatever the step did before failing stays
 * done.
 */
#include "module/skip_on_failure.h"

#include "platform/basic/runtime_error.h"

namespace kq::common {

void SkipOnFailure(const std::function<void()>& step) {
  try {
    step();
  } catch (const RuntimeError&) {
  }
}

}  // namespace kq::common
