#include "host/text/replace_res.h"

#include <gtest/gtest.h>

namespace kq::host {
namespace {

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("v" + std::to_string(i));
  return v;
}

struct PlaceholderCase {
  const char* text;
  std::vector<std::string> values;
  const char* expected;
};

TEST(ReplacePlaceholders, FillsEachNumberOnce) {
  const PlaceholderCase cases[] = {
      {"您已选取['|01]人", {"25"}, "您已选取[25]人"},
      // Ten values: '|10 is the tenth, not the first followed by "0".
      {"'|10", Numbered(10), "v10"},
      {"'|01", Numbered(10), "v1"},
      {"'|01'|10'|01", Numbered(10), "v1v10v1"},
      // A value is not filled again, though it looks like a placeholder.
      {"'|01-'|02", {"'|02", "b"}, "'|02-b"},
      // Beyond the values given, and incomplete placeholders, stay as written.
      {"'|01 '|02", {"a"}, "a '|02"},
      {"'|00 '|1 '|", {"a"}, "'|00 '|1 '|"},
      {"'|0", {"a"}, "'|0"},
      {"no placeholders", {"a"}, "no placeholders"},
      {"文件或路径找不到.'|01模版文件：'|02 '生成的新文件：'|03",
       {"\n\r", "/m/a.xls\n\r", "/e/b.xls"},
       "文件或路径找不到.\n\r模版文件：/m/a.xls\n\r '生成的新文件：/e/b.xls"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplacePlaceholders(c.text, c.values), c.expected) << "text: " << c.text;
}

TEST(CountOccurrences, CountsWithoutOverlap) {
  struct Case {
    const char* text;
    const char* what;
    int expected;
  } cases[] = {
      {"Root", ".", 0},    {"Root.0", ".", 1}, {"Root.0.2.1", ".", 3},
      {"", ".", 0},        {"....", "..", 2},  {"abc", "", 0},
      {"厂.部.组", ".", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountOccurrences(c.text, c.what), c.expected) << c.text << " / " << c.what;
}

}  // namespace
}  // namespace kq::host
