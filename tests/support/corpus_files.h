#pragma once
// The public workbooks the tests read as real-world input.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kq::test {

// The files below `folder` whose extension, ignoring letter case, is one of `extensions`
// (".xls"), sorted; none where the folder is missing.
std::vector<std::string> CorpusFiles(const std::string& folder,
                                     std::initializer_list<std::string_view> extensions);

// A test name for the `index`th corpus file: its folder and stem, letters and digits only,
// made unique by the index.
std::string CorpusTestName(const std::string& path, size_t index);

}  // namespace kq::test
