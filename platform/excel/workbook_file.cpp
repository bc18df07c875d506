#include "platform/excel/workbook_file.h"

#include <filesystem>
#include <fstream>

#include "platform/basic/ascii_case.h"
#include "platform/fs/atomic_write.h"
#include "platform/xls/codec.h"
#include "platform/xlsx/codec.h"

namespace kq::excel {

FileFormat FormatOfName(const std::string& path) {
  constexpr std::string_view kExtension = ".xlsx";
  return path.size() >= kExtension.size() &&
                 EqualsIgnoringAsciiCase(std::string_view(path).substr(path.size() - kExtension.size()), kExtension)
             ? FileFormat::Xlsx
             : FileFormat::Xls;
}

std::unique_ptr<workbook::Workbook> LoadWorkbookFile(const std::string& path, FileFormat* format) {
  // Four bytes decide; a file that cannot be opened here goes to the .xls reader, whose
  // errors name the missing file or the refused access.
  // Only an ordinary file is looked into: reading a FIFO would block.
  std::error_code ec;
  char head[4] = {};
  bool package = false;
  if (std::filesystem::is_regular_file(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    package = in && in.read(head, sizeof head) && xlsx::LooksLikePackage(head, sizeof head);
  }
  if (format) *format = package ? FileFormat::Xlsx : FileFormat::Xls;
  return package ? xlsx::LoadWorkbook(path) : xls::LoadWorkbook(path);
}

std::optional<std::string> UnsavableCell(const workbook::Workbook& book, FileFormat format,
                                         std::string_view text,
                                         std::optional<std::vector<workbook::FormulaToken>> formula) {
  if (std::optional<std::string> why = xls::UnsavableText(text)) return "Cannot write " + *why + ".";
  // The .xlsx package holds a formula as its text.
  if (!formula || format == FileFormat::Xlsx) return std::nullopt;
  if (std::optional<std::string> why = xls::UnsavableFormula(book, text, std::move(*formula)))
    return *why + ".";
  return std::nullopt;
}

const workbook::SheetLimits& LimitsOf(FileFormat format) {
  return format == FileFormat::Xlsx ? workbook::kXlsxLimits : workbook::kXlsLimits;
}

void SaveWorkbookFile(const workbook::Workbook& book, const std::string& path, FileFormat format) {
  if (format == FileFormat::Xlsx) xlsx::SaveWorkbook(book, path);
  else xls::SaveWorkbook(book, path);
}

void SaveWorkbookBytes(const std::string& bytes, const std::string& path) {
  // As both codecs write: a link at `path` is replaced, never followed.
  fs::WriteFileAtomically(path, bytes, fs::AtLink::kReplace);
}

}  // namespace kq::excel
