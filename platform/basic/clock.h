#pragma once
#include "platform/basic/api.h"
#include "platform/basic/date.h"

namespace kq {

// The runtime's Now: the time set with SetClock, or else the system's local time (to the
// second). One clock for the whole process, so that a test or a script can fix the time
// that every library sees.
KQ_API Date Now();
// Today's date at 00:00 by the same clock.
KQ_API Date Today();
KQ_API void SetClock(Date now);
KQ_API void ResetClock();

}  // namespace kq
