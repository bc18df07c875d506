#pragma once
#include <optional>
#include <string_view>

#include "platform/basic/api.h"
#include "platform/basic/date.h"

namespace kq::ado {

// Reads a date as the host database stores it in a column declared DATE or DATETIME:
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", digits exactly so, a real calendar day of the years
// 100 to 9999 and a real time of day. Anything else is not a stored date (nothing returned),
// and the field keeps its text.
KQ_API std::optional<Date> ParseStoredDate(std::string_view text);

}  // namespace kq::ado
