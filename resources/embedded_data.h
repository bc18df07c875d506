#pragma once
#include <cstddef>
#include <string_view>

// The data files' bytes, written into a generated source by embed_resources.cmake.
namespace kq::resources::embedded {

extern const char kMonthSheetStrings[];
extern const std::size_t kMonthSheetStringsSize;
extern const char kTallySheetStrings[];
extern const std::size_t kTallySheetStringsSize;
extern const char kMonthSheetLayout[];
extern const std::size_t kMonthSheetLayoutSize;
extern const char kTallySheetLayout[];
extern const std::size_t kTallySheetLayoutSize;

}  // namespace kq::resources::embedded
