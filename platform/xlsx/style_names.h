#pragma once
// The package's names for the model's style enumerations, by the model's numbers.
#include <cstdint>
#include <string_view>

namespace kq::xlsx {

// By BIFF pattern number: 0 none, 1 solid, ...
inline constexpr std::string_view kPatternNames[] = {
    "none",         "solid",          "mediumGray",    "darkGray",       "lightGray",
    "darkHorizontal", "darkVertical", "darkDown",      "darkUp",         "darkGrid",
    "darkTrellis",  "lightHorizontal", "lightVertical", "lightDown",     "lightUp",
    "lightGrid",    "lightTrellis",   "gray125",       "gray0625"};
// By workbook::BorderLine.
inline constexpr std::string_view kBorderNames[] = {
    "none",   "thin",         "medium",  "dashed",        "dotted",     "thick",           "double",
    "hair",   "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
// By workbook::HorizontalAlign and VerticalAlign.
inline constexpr std::string_view kHorizontalNames[] = {"general", "left",    "center",           "right",
                                                         "fill",    "justify", "centerContinuous", "distributed"};
inline constexpr std::string_view kVerticalNames[] = {"top", "center", "bottom", "justify", "distributed"};

struct UnderlineName {
  uint8_t code;
  std::string_view name;
};
inline constexpr UnderlineName kUnderlineNames[] = {
    {1, "single"}, {2, "double"}, {0x21, "singleAccounting"}, {0x22, "doubleAccounting"}};

// The index of `name` in `names`; -1 when it is none of them.
template <size_t N>
int IndexOfName(const std::string_view (&names)[N], std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return int(i);
  return -1;
}

}  // namespace kq::xlsx
