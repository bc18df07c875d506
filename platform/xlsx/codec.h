#pragma once
// The .xlsx face of the workbook model, beside the .xls one.
#include <memory>
#include <string>

#include "platform/basic/api.h"
#include "platform/workbook/workbook.h"

namespace kq::xlsx {

// Reads the Office Open XML workbook at `path`. Throws RuntimeError 1004 with a description
// naming the file and what is wrong (not a zip package, a damaged or missing part, a part
// that would inflate past the limits, a document type declaration), 53 when the file does
// not exist, or the file layer's numbers when it cannot be read.
KQ_API std::unique_ptr<workbook::Workbook> LoadWorkbook(const std::string& path);

// Writes `book` to `path` as an Office Open XML workbook, whole or not at all (written beside
// the target and renamed over it). Throws RuntimeError 1004 for what the format cannot hold,
// or the file layer's numbers for a path that cannot be written.
KQ_API void SaveWorkbook(const workbook::Workbook& book, const std::string& path);

// Whether `bytes` begin as a zip archive does (a local file header or an empty archive).
KQ_API bool LooksLikePackage(const void* bytes, size_t size);

}  // namespace kq::xlsx
