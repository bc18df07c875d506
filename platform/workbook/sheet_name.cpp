/*
 * Checks, numbers and repairs sheet names, with one shared set of forbidden characters and the
 * reserved name "History", which is matched without regard to ASCII case.
 */
#include "platform/workbook/sheet_name.h"

#include "platform/basic/ascii_case.h"
#include "platform/basic/text.h"

namespace kq::workbook {
namespace {

constexpr const char* kForbidden = ":\\/?*[]";

}  // namespace

bool IsValidSheetName(std::string_view name) {
  if (name.empty() || Len(name) > kMaxSheetNameLength) return false;
  if (name.find_first_of(kForbidden) != std::string_view::npos) return false;
  if (name.front() == '\'' || name.back() == '\'') return false;
  return !EqualsIgnoringAsciiCase(name, "History");
}

std::string NumberedSheetName(std::string_view base, int n) {
  std::string suffix = " (" + std::to_string(n) + ")";
  // With n = 2 the suffix " (2)" takes 4 characters, which leaves 27 for the base.
  return Left(base, kMaxSheetNameLength - static_cast<int32_t>(suffix.size())) + suffix;
}

std::string RepairedSheetName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (std::string_view(kForbidden).find(c) != std::string_view::npos) c = '_';
  if (!out.empty() && out.front() == '\'') out.front() = '_';
  if (!out.empty() && out.back() == '\'') out.back() = '_';
  // The replacements above swap one character for one, so the length is unchanged up to here; an
  // empty name stays empty.
  if (EqualsIgnoringAsciiCase(out, "History")) out = NumberedSheetName(out, 2);
  return out;
}

}  // namespace kq::workbook
