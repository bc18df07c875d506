#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/basic/api.h"

namespace kq::com {

// The registry file: where in-process servers record their classes, ProgIDs, interfaces
// and type libraries (docs/registry.md). A plain UTF-8 text file, one entry per line:
//
//   KEY=VALUE
//
// KEY is a path of names separated by "\" (e.g. "CLSID\{...}\InprocServer32"), compared
// ignoring ASCII letter case; VALUE is the rest of the line after the first "=". Blanks
// around both are dropped. Empty lines and lines starting with "#" or ";" are comments.
// Every line is written back as it was read unless it is changed or removed (a UTF-8
// byte order mark at the start is dropped).
//
// The file is $KQ_REGISTRY, or <folder of the running executable>/../system/registry.
// A missing file is an empty registry. Saving writes a temporary file beside it and
// renames it over the old one, so a reader sees either the old or the new file whole.
class KQ_API Registry {
 public:
  static std::filesystem::path DefaultPath();

  // Reads `file`; raises 75 "Path/File access error" naming the file and line when a line
  // is neither a comment nor KEY=VALUE, or the file cannot be read.
  static Registry Load(const std::filesystem::path& file);
  // Load, `edit`, Save under an exclusive lock of the file's folder, so that processes
  // registering at the same time do not lose each other's entries.
  static void Update(const std::filesystem::path& file, const std::function<void(Registry&)>& edit);

  // Writes the entries back to the file it was loaded from, atomically; raises 75 naming
  // the file when that fails, leaving the old file as it was.
  void Save() const;

  const std::filesystem::path& path() const { return path_; }
  std::optional<std::string> Get(std::string_view key) const;
  // Changes the value in place, or appends a new entry. Raises 5 for a key or value that
  // cannot be written on one line (a line break, a "=" in the key, an empty name).
  void Set(std::string_view key, std::string_view value);
  // Removes `key` and every key below it; returns how many entries went.
  size_t RemoveTree(std::string_view key);
  // The entries at and below `key`, in file order.
  std::vector<std::pair<std::string, std::string>> Tree(std::string_view key) const;
  size_t size() const;  // number of entries (comments not counted)

 private:
  struct Line {
    std::string text;  // as read or as it will be written
    std::string key;   // empty for a comment
    std::string value;
  };
  std::filesystem::path path_;
  std::vector<Line> lines_;
};

}  // namespace kq::com
