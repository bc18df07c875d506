#pragma once
// Which codec a workbook file goes through: a file is read by what it holds (a zip package
// or a compound file), and written in the format it came in or its name asks for.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/api.h"
#include "platform/workbook/formula_lexer.h"
#include "platform/workbook/workbook.h"

namespace kq::excel {

enum class FileFormat { Xls, Xlsx };

// Xlsx for a name ending ".xlsx" (any letter case), Xls for every other.
KQ_API FileFormat FormatOfName(const std::string& path);
// The grid of a workbook in `format`: 65,536 x 256 in .xls, 1,048,576 x 16,384 in .xlsx.
KQ_API const workbook::SheetLimits& LimitsOf(FileFormat format);
// The workbook at `path` with the format it was read as; throws as the codecs' loads do.
KQ_API std::unique_ptr<workbook::Workbook> LoadWorkbookFile(const std::string& path, FileFormat* format = nullptr);
KQ_API void SaveWorkbookFile(const workbook::Workbook& book, const std::string& path, FileFormat format);
// Writes `bytes`, what an earlier SaveWorkbookFile wrote, to `path` as SaveWorkbookFile writes
// there: a saved workbook copied without the work of saving it again.
KQ_API void SaveWorkbookBytes(const std::string& bytes, const std::string& path);
// Why SaveWorkbookFile would refuse `book` with a cell holding `text`, a formula when
// `formula` holds its tokens (TokenizeFormula's): a text longer than a cell holds, or in .xls
// a formula its tokens cannot hold (a column past IV, an unknown function); nullopt when it
// would not. A sentence, for refusing the cell where it is written rather than the whole
// report when it is saved.
KQ_API std::optional<std::string> UnsavableCell(
    const workbook::Workbook& book, FileFormat format, std::string_view text,
    std::optional<std::vector<workbook::FormulaToken>> formula);

}  // namespace kq::excel
