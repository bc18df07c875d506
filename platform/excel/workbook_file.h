#pragma once
// Which codec a workbook file goes through: a file is read by what it holds (a zip package
// or a compound file), and written in the format it came in or its name asks for.
#include <memory>
#include <string>

#include "platform/basic/api.h"
#include "platform/workbook/workbook.h"

namespace kq::excel {

enum class FileFormat { Xls, Xlsx };

// Xlsx for a name ending ".xlsx" (any letter case), Xls for every other.
KQ_API FileFormat FormatOfName(const std::string& path);
// The workbook at `path` with the format it was read as; throws as the codecs' loads do.
KQ_API std::unique_ptr<workbook::Workbook> LoadWorkbookFile(const std::string& path, FileFormat* format = nullptr);
KQ_API void SaveWorkbookFile(const workbook::Workbook& book, const std::string& path, FileFormat format);

}  // namespace kq::excel
