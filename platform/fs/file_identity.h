#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/basic/api.h"

namespace kq::fs {

// What tells one state of a file from another without reading it: which file it is (device
// and inode), its size, and when its content and its entry last changed, in nanoseconds. A
// file replaced (even by a rename), rewritten, truncated or touched shows another identity;
// only a rewrite in place to the same size within one tick of the file system's clock may
// not.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNanos = 0;
  int64_t changedNanos = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the ordinary file at `path` itself; nullopt when there is none (nothing
// there, a folder, a symbolic link, a FIFO).
KQ_API std::optional<FileIdentity> IdentityOf(const std::string& path);

// The content of the ordinary file at `path` when it is the file `identity` was taken of and
// stays so while it is read; nullopt otherwise, or when it cannot be read.
KQ_API std::optional<std::string> ReadFileIfUnchanged(const std::string& path, const FileIdentity& identity);

}  // namespace kq::fs
