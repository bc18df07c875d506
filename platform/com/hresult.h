#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace kq::com {

// Status of the C entry points of an in-process server (negative = failure).
using HResult = int32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kFalse = 1;  // success, answer "no" (DllCanUnloadNow: objects alive)
inline constexpr HResult kFail = static_cast<int32_t>(0x80004005);
inline constexpr HResult kNoInterface = static_cast<int32_t>(0x80004002);
inline constexpr HResult kInvalidPointer = static_cast<int32_t>(0x80004003);
inline constexpr HResult kClassNotAvailable = static_cast<int32_t>(0x80040111);
inline constexpr HResult kSelfRegistrationFailed = static_cast<int32_t>(0x80040200);

constexpr bool Failed(HResult hr) { return hr < 0; }

// "0x80004005" and the like, for messages.
inline std::string HResultText(HResult hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace kq::com
