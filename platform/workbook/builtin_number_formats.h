#pragma once
// Number formats files know by index: built-in formats 0-49 (several never written out);
// a file numbers its own formats from 164.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/api.h"

namespace kq::workbook {

inline constexpr uint16_t kFirstCustomFormat = 164;

// The text of a built-in format; nullopt for an index with no fixed meaning.
KQ_API std::optional<std::string> BuiltinNumberFormat(uint16_t index);
// The built-in index whose text is `format` and that every reader knows, if any.
KQ_API std::optional<uint16_t> BuiltinNumberFormatIndex(std::string_view format);

}  // namespace kq::xls
