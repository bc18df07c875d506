#pragma once
#include <string>

#include "platform/basic/runtime_error.h"

namespace kq::com {

// Raises 429 with the runtime's description followed by why this object could not be made.
[[noreturn]] inline void RaiseCantCreate(const std::string& why) {
  throw RuntimeError(ErrorNumber::kCantCreateObject,
                     StandardDescription(ErrorNumber::kCantCreateObject) + ": " + why);
}

}  // namespace kq::com
