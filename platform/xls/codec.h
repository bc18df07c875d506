#pragma once
// The narrow interface between the spreadsheet application and its file format.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/api.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/workbook.h"

namespace kq::xls {

// Reads the workbook at `path`, choosing the format by content; of the file only the parts
// needed are read. Throws RuntimeError 1004 with a description naming the file and what is
// wrong (not a workbook, encrypted, older format, damaged at offset N, cut short, not enough
// memory to read it), 53 when the file does not exist, or the file layer's numbers when it
// cannot be read.
KQ_API std::unique_ptr<workbook::Workbook> LoadWorkbook(const std::string& path);

// Writes `book` to `path` as an Excel 97-2003 workbook. The file appears whole or not at
// all: it is written beside the target and renamed over it. Throws RuntimeError 1004 when
// the workbook cannot be written (a formula that cannot be encoded, a limit of the format),
// or the file layer's numbers for a path that cannot be written. A symbolic link at `path`
// is replaced by the workbook, never followed.
KQ_API void SaveWorkbook(const workbook::Workbook& book, const std::string& path);

// What SaveWorkbook would refuse in a cell, for refusing it when it is written instead:
// why a cell formula (with "=") of `book` cannot be saved (a reference past column IV or
// row 65536, an unknown function, ...), as a sentence; or what text cannot be (one longer
// than 32,767 characters), as "a text of N characters: ..."; nullopt when it can.
// `tokens` are the formula's as TokenizeFormula reads them in the workbook's limits.
KQ_API std::optional<std::string> UnsavableFormula(const workbook::Workbook& book,
                                                   std::string_view formula,
                                                   std::vector<workbook::FormulaToken> tokens);
KQ_API std::optional<std::string> UnsavableText(std::string_view text);

}  // namespace kq::xls
