#pragma once
// Number formats: built-in formats 0-49 are known by index (several without a FORMAT
// record); custom formats are numbered from 164.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kq::xls {

inline constexpr uint16_t kFirstCustomFormat = 164;

// The text of a built-in format; nullopt for an index with no fixed meaning.
std::optional<std::string> BuiltinNumberFormat(uint16_t index);
// The built-in index whose text is `format` and that every reader knows, if any.
std::optional<uint16_t> BuiltinNumberFormatIndex(std::string_view format);

}  // namespace kq::xls
