/*
 * Loads and saves .xlsx files by path. Loading maps the file into memory and hands its bytes to
 * the package reader, whose FormatError goes through ReadOrRefuse with the path. Saving builds the
 * whole package in memory before the target is touched.
 */
#include "platform/xlsx/codec.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <span>
#include <stdexcept>
#include <system_error>

#include "platform/basic/runtime_error.h"
#include "platform/fs/atomic_write.h"
#include "platform/fs/file_error.h"
#include "platform/fs/file_system.h"
#include "platform/workbook/read_or_refuse.h"
#include "platform/xlsx/format_error.h"
#include "platform/xlsx/workbook_reader.h"
#include "platform/xlsx/workbook_writer.h"

namespace kq::xlsx {


namespace {

// The file mapped read-only for the time of the read.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fs::RaiseFileError(errno, path);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      fs::RaiseFileError(error, path);
    }
    size_ = size_t(st.st_size);
    // mmap refuses a length of zero, so an empty file stays unmapped and bytes() returns an empty
    // span. The reader then decides what to make of it.
    if (size_ > 0) {
      data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (data_ == MAP_FAILED) {
        const int error = errno;
        ::close(fd);
        data_ = nullptr;
        fs::RaiseFileError(error, path);
      }
    }
    ::close(fd);
  }
  // The mapping outlives the descriptor, which the constructor has already closed; only the
  // mapping is left to release.
  ~MappedFile() {
    if (data_) ::munmap(data_, size_);
  }
  std::span<const uint8_t> bytes() const { return {static_cast<const uint8_t*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

bool LooksLikePackage(const void* bytes, size_t size) {
  static constexpr unsigned char kLocal[] = {'P', 'K', 3, 4};
  static constexpr unsigned char kEmpty[] = {'P', 'K', 5, 6};
  // The size is tested first, so fewer than four bytes are never compared.
  return size >= 4 && (std::memcmp(bytes, kLocal, 4) == 0 || std::memcmp(bytes, kEmpty, 4) == 0);
}

std::unique_ptr<workbook::Workbook> LoadWorkbook(const std::string& path) {
  fs::RequireOrdinaryFile(path);
  // Must stay alive until ReadWorkbook returns, since the reader works directly on the mapped
  // bytes.
  const MappedFile file(path);
  return workbook::ReadOrRefuse<FormatError>(path, [&] { return ReadWorkbook(file.bytes()); });
}

void SaveWorkbook(const workbook::Workbook& book, const std::string& path) {
  ZipWriter zip;
  WriteWorkbook(book, zip);
  // These are views, so zip must outlive the write below. A book that cannot be written has
  // already thrown by this point, leaving an existing file as it was.
  const std::vector<std::string_view> pieces = zip.Pieces();
  // A link planted under a report's coming name must not carry the report elsewhere.
  fs::WriteFileAtomically(path, pieces, fs::AtLink::kReplace);
}

}  // namespace kq::xlsx
