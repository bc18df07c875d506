// LoadWorkbook and SaveWorkbook of the workbook model, for .xls files.
#include "platform/xls/codec.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/basic/runtime_error.h"
#include "platform/fs/atomic_write.h"
#include "platform/fs/file_error.h"
#include "platform/xls/format_error.h"
#include "platform/xls/workbook_reader.h"
#include "platform/xls/workbook_writer.h"

namespace kq::xls {

namespace stdfs = std::filesystem;

std::unique_ptr<workbook::Workbook> LoadWorkbook(const std::string& path) {
  std::error_code ec;
  const stdfs::file_status status = stdfs::status(path, ec);
  if (!stdfs::exists(status)) throw RuntimeError(ErrorNumber::kFileNotFound, "File not found: " + path);
  // Something is there, so "not found" would mislead; and a FIFO must not be read, it blocks.
  if (stdfs::is_directory(status))
    throw RuntimeError(ErrorNumber::kPathFileAccess, "Path/File access error: " + path + " is a folder, not a file");
  if (!stdfs::is_regular_file(status))
    throw RuntimeError(ErrorNumber::kPathFileAccess,
                       "Path/File access error: " + path + " is not an ordinary file (a FIFO, socket or device)");
  std::ifstream in(path, std::ios::binary);
  if (!in) fs::RaiseFileError(errno, path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fs::RaiseFileError(errno, path);
  try {
    return xls::ReadWorkbook(bytes);
  } catch (const xls::FormatError& e) {
    throw RuntimeError(ErrorNumber::kApplication, "Cannot open \"" + path + "\": " + e.what());
  }
}

void SaveWorkbook(const workbook::Workbook& book, const std::string& path) {
  const std::vector<uint8_t> bytes = xls::WriteWorkbook(book);
  fs::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace kq::xls
