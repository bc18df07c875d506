/*
 * Pins down how a script line is cut into words, how name=value words are looked up and how line
 * breaks are made printable. NamedValue works on the splitter's result, so quotes around a value
 * must already be gone there.
 */
#include "host/kqhost/script_line.h"

#include <gtest/gtest.h>

namespace kq::host {
namespace {

// Appends (q) to quoted words, so a quoted cancel differs from a bare one.
std::vector<std::string> Texts(const std::string& line) {
  std::vector<std::string> texts;
  for (const auto& w : SplitScriptLine(line)) texts.push_back(w.text + (w.quoted ? "(q)" : ""));
  return texts;
}

TEST(SplitScriptLine, WordsQuotesAndComments) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   # only a comment", {}},
      {"node Root.0.1", {"node", "Root.0.1"}},
      {"  spin\tyear   2024  ", {"spin", "year", "2024"}},
      {"title \"五月 工资\" # why", {"title", "五月 工资(q)"}},
      {"showa tallysheet title=\"工资 明细\" table=WageDetail",
       {"showa", "tallysheet", "title=工资 明细(q)", "table=WageDetail"}},
      {"answer \"cancel\"", {"answer", "cancel(q)"}},
      {"answer cancel", {"answer", "cancel"}},
      {"find name=\"say \"\"hi\"\"\"", {"find", "name=say \"hi\"(q)"}},
      {"find name=\"#1\"", {"find", "name=#1(q)"}},
      {"find name=\"\"", {"find", "name=(q)"}},
      {"find name=O'Neil", {"find", "name=O'Neil"}},
      {"confirm\r", {"confirm"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Texts(c.line), c.words) << c.line;
  // An unclosed quote throws instead of running to the end of the line.
  EXPECT_THROW(SplitScriptLine("title \"open"), std::invalid_argument);
}

TEST(NamedValue, FindsTheFirstWordOfThatName) {
  // user is word 2, so a search from 3 misses it. An empty table= gives an empty string, an absent
  // date gives nullopt.
  auto words = SplitScriptLine("showa monthsheet user=admin title=\"a b\" table= userx=1");
  EXPECT_EQ(NamedValue(words, 2, "user"), "admin");
  EXPECT_EQ(NamedValue(words, 2, "title"), "a b");
  EXPECT_EQ(NamedValue(words, 2, "table"), "");
  EXPECT_EQ(NamedValue(words, 2, "date"), std::nullopt);
  EXPECT_EQ(NamedValue(words, 3, "user"), std::nullopt);  // before `from`
}

TEST(EscapeForEvent, LineBreaksBecomeVisible) {
  EXPECT_EQ(EscapeForEvent("文件或路径找不到.\n\r模版"), "文件或路径找不到.\\n\\r模版");
  EXPECT_EQ(EscapeForEvent("plain"), "plain");
}

}  // namespace
}  // namespace kq::host
