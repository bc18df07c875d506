#pragma once
#include <functional>

namespace kq::common {

// Runs one step of a sequence that goes on past the runtime's failures: the dialog's
// initialisation and the engines' finishing steps. A RuntimeError raised by the step is
// dropped; anything else (a fault of ours, not of the environment) still propagates.
void SkipOnFailure(const std::function<void()>& step);

}  // namespace kq::common
