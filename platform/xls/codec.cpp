// LoadWorkbook and SaveWorkbook of the workbook model, for .xls files.
#include "platform/xls/codec.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/basic/runtime_error.h"
#include "platform/xls/format_error.h"
#include "platform/xls/workbook_reader.h"
#include "platform/xls/workbook_writer.h"

namespace kq::xls {
namespace {

namespace stdfs = std::filesystem;

[[noreturn]] void FileFailure(int error, const std::string& path) {
  if (error == ENOENT || error == ENOTDIR) throw RuntimeError(ErrorNumber::kPathNotFound, "Path not found: " + path);
  if (error == EACCES || error == EPERM || error == EROFS || error == EISDIR)
    throw RuntimeError(ErrorNumber::kPermissionDenied, "Permission denied: " + path);
  throw RuntimeError(ErrorNumber::kPathFileAccess, "Path/File access error: " + path);
}

}  // namespace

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
  if (!in) FileFailure(errno, path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) FileFailure(errno, path);
  try {
    return xls::ReadWorkbook(bytes);
  } catch (const xls::FormatError& e) {
    throw RuntimeError(ErrorNumber::kApplication, "Cannot open \"" + path + "\": " + e.what());
  }
}

void SaveWorkbook(const workbook::Workbook& book, const std::string& path) {
  std::vector<uint8_t> bytes = xls::WriteWorkbook(book);
  stdfs::path target(path);
  stdfs::path folder = target.has_parent_path() ? target.parent_path() : stdfs::path(".");
  std::error_code ec;
  if (!stdfs::is_directory(folder, ec)) FileFailure(ENOENT, path);
  if (stdfs::is_directory(target, ec)) FileFailure(EISDIR, path);
  std::random_device random;
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += ".tmp" + std::to_string(random());
  stdfs::path temp = folder / tempName;
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) FileFailure(errno, path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (fsync(fileno(f)) == 0) && ok;
  int error = errno;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    stdfs::remove(temp, ec);
    FileFailure(error, path);
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    error = errno;
    stdfs::remove(temp, ec);
    FileFailure(error, path);
  }
}

}  // namespace kq::xls
