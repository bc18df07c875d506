#pragma once
#include <string_view>

#include "platform/basic/api.h"

namespace kq::workbook {

// Whether a number format shows numbers as dates or times: it holds a date or time code
// (y, m, d, h, s, AM/PM) outside quoted text, escapes and [colour] sections. "General",
// "0.00" and "@" are not.
KQ_API bool IsDateFormat(std::string_view format);

// The format a date gets when it is written into a cell whose format is not a date format.
inline constexpr const char* kDateFormat = "yyyy-m-d";
inline constexpr const char* kDateTimeFormat = "yyyy-m-d h:mm";
inline constexpr const char* kTimeFormat = "h:mm:ss";
// The text format: values written into such a cell stay texts.
inline constexpr const char* kTextFormat = "@";

}  // namespace kq::workbook
