#pragma once
#include <string>

namespace kq::common {

// `value` as an SQL string literal: in single quotes, each quote inside doubled.
std::string SqlString(const std::string& value);

}  // namespace kq::common
