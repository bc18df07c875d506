#pragma once
#include <string>

namespace kq::workbook {

// A defined name. Built-in names use their Excel names "Print_Area" and "Print_Titles",
// scoped to their sheet. The formula is text as Excel shows it, without "=",
// e.g. "Sheet1!$A$1:$H$40" or "Sheet1!$1:$3".
struct DefinedName {
  std::string name;
  int sheetScope = -1;  // sheet index for a sheet-scoped name, -1 for the workbook
  std::string formula;
  bool hidden = false;
  bool builtin = false;  // Print_Area, Print_Titles and the other built-in names
  bool operator==(const DefinedName&) const = default;
};

}  // namespace kq::workbook
