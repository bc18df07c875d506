/*
 * Finds test input files by extension and derives a test name from a path.
 */
#include "tests/support/corpus_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kq::test {

std::vector<std::string> CorpusFiles(const std::string& folder,
                                     std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> files;
  std::error_code ec;
  // Errors in opening or advancing land in ec and end the walk, keeping files already found.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string ext = it->path().extension().string();
    // Only the file's side is lowered, so `extensions` must be given in lower case.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
      files.push_back(it->path().string());
  }
  // Directory order is unspecified; sorting makes it repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string CorpusTestName(const std::string& path, size_t index) {
  const std::filesystem::path p(path);
  std::string name = p.parent_path().filename().string() + "_" + p.stem().string();
  // With index 3, x/a/b-c.xls becomes a_b_c_3.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(index);
}

}  // namespace kq::test
