#pragma once
#include <string>
#include <string_view>

#include "platform/basic/api.h"

namespace kq::ado {

// `text` as an SQL string literal: enclosed in single quotes, each quote inside doubled
// (O'Brien -> 'O''Brien'). The one way a value from data or user input enters command text.
KQ_API std::string QuoteLiteral(std::string_view text);

}  // namespace kq::ado
