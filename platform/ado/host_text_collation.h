#pragma once
#include <string_view>

#include "platform/basic/api.h"

struct sqlite3;

namespace kq::ado {

// The collation through which the host database compares names and keys as the original
// database did: ASCII letters without regard to case, and blanks (U+0020) at the end of either
// text ignored, so 'Persinfo ' equals 'PERSINFO'. Every other byte compares by value, so the
// order is that of the texts lower-cased (ASCII) and stripped of trailing blanks.
// Declare a column `COLLATE HOSTTEXT` to have =, <>, IN, ORDER BY, GROUP BY, DISTINCT and
// indexes on it follow these rules.
inline constexpr const char* kHostTextCollation = "HOSTTEXT";

// <0, 0 or >0 as `a` sorts before, with or after `b` under the rules above.
KQ_API int CompareHostText(std::string_view a, std::string_view b);

// Registers the collation on a connection that was opened with sqlite3 directly (the host's
// own tools); every Connection of this layer has it already. Raises RuntimeError
// AdoError::kOpenFailed with SQLite's message when it cannot be registered.
KQ_API void RegisterHostTextCollation(sqlite3* db);

}  // namespace kq::ado
