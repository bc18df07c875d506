#include "platform/workbook/builtin_number_formats.h"

namespace kq::workbook {
namespace {

struct Builtin {
  uint16_t index;
  const char* text;
};

// Formats whose meaning does not depend on the locale; 5-8 and 41-44 (currency and
// accounting) do, and are always written with a FORMAT record.
constexpr Builtin kBuiltins[] = {
    {0, "General"},        {1, "0"},           {2, "0.00"},         {3, "#,##0"},
    {4, "#,##0.00"},       {9, "0%"},          {10, "0.00%"},       {11, "0.00E+00"},
    {12, "# ?/?"},         {13, "# ?\?/?\?"},  {14, "m/d/yy"},      {15, "d-mmm-yy"},
    {16, "d-mmm"},         {17, "mmm-yy"},     {18, "h:mm AM/PM"},  {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},          {21, "h:mm:ss"},    {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},         {46, "[h]:mm:ss"},  {47, "mm:ss.0"},     {48, "##0.0E+0"},
    {49, "@"},
};

}  // namespace

std::optional<std::string> BuiltinNumberFormat(uint16_t index) {
  for (const Builtin& b : kBuiltins)
    if (b.index == index) return std::string(b.text);
  return std::nullopt;
}

std::optional<uint16_t> BuiltinNumberFormatIndex(std::string_view format) {
  for (const Builtin& b : kBuiltins) {
    if (b.index >= 37 && b.index <= 40) continue;  // readers disagree on their exact text
    if (format == b.text) return b.index;
  }
  return std::nullopt;
}

}  // namespace kq::workbook
