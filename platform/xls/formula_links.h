#pragma once
// What formula tokens point at outside themselves: sheets through EXTERNSHEET entries,
// defined names through their NAME record numbers, add-in names through EXTERNNAME.
#include <string>
#include <vector>

#include "platform/workbook/sheet_limits.h"

namespace kq::xls {

struct ExternSheetEntry {
  int supBook = 0;
  int firstSheet = 0;  // sheet index in the model; negative when deleted or unknown
  int lastSheet = 0;
};

struct FormulaLinks {
  std::vector<std::string> sheetNames;          // model sheets in tab order
  std::vector<ExternSheetEntry> externSheets;   // by EXTERNSHEET index
  int selfSupBook = 0;                          // the SUPBOOK that means this workbook
  std::vector<std::vector<std::string>> externNames;  // by SUPBOOK, EXTERNNAME names in order
  std::vector<std::string> names;               // NAME records in order (number 1 first)
  // The grid formula texts are read in: the workbook's, so that a reference past .xls's
  // own is refused as one.
  workbook::SheetLimits limits = workbook::kXlsLimits;
};

}  // namespace kq::xls
