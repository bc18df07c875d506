#pragma once
// The public workbooks the tests read as real-world input.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kq::test {

// The files below `folder` whose extension, ignoring letter case, is one of `extensions`
// (".xls"), sorted; none where the folder is missing.
std::vector<std::string> CorpusFiles(const std::string& folder,
                                     std::initializer_list<std::string_view> extensions);

}  // namespace kq::test
