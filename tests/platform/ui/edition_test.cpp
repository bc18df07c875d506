/*
 * Checks how the edition is chosen: from a locale name, from a set of environment variables, and
 * from the real process environment with SetEdition on top. ChooseEdition reads its variables
 * through a lookup function, so most cases pass one made by From and leave the real environment
 * alone; the last test writes to it.
 */
#include "platform/ui/edition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace kq::ui {
namespace {

// The map is captured by value because the returned function outlives the parameter. An absent
// name gives nullopt and a present but empty one gives "", so the cases can tell the two apart.
EnvironmentLookup From(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Edition, TraditionalChineseLocales) {
  // The language part must be exactly zh, so en_TW and zhx_TW fail. A script part outweighs the
  // region: zh_Hant_CN is traditional and zh_Hans_HK is not. Without a script, TW, HK and MO
  // decide. Letter case, the separator and a charset or modifier suffix make no difference.
  struct Case {
    const char* locale;
    bool traditional;
  } cases[] = {
      {"zh_TW.UTF-8", true},   {"zh_HK.UTF-8", true},  {"zh_MO", true},
      {"zh-Hant", true},       {"zh_Hant_TW", true},   {"ZH-HANT-HK", true},
      {"zh_tw.big5", true},    {"zh_HK@stroke", true}, {"zh_Hant_CN", true},
      {"zh_CN.UTF-8", false},  {"zh_SG", false},       {"zh", false},
      {"zh-Hans", false},      {"zh_Hans_HK", false},  {"en_US.UTF-8", false},
      {"C", false},            {"POSIX", false},       {"", false},
      {"en_TW", false},        {"zhx_TW", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsTraditionalChineseLocale(c.locale), c.traditional) << c.locale;
}

TEST(Edition, ChosenFromTheLocaleVariablesInOrder) {
  // LC_ALL and LC_MESSAGES outrank LANG, and LANG outranks LANGUAGE, where the first entry of the
  // colon-separated list decides. With nothing set the result is Simplified.
  struct Case {
    std::map<std::string, std::string> vars;
    Edition expected;
  } cases[] = {
      {{}, Edition::Simplified},
      {{{"LANG", "zh_TW.UTF-8"}}, Edition::Traditional},
      {{{"LANG", "zh_CN.UTF-8"}}, Edition::Simplified},
      // The first set variable decides, also when it is not Chinese.
      {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "zh_TW.UTF-8"}}, Edition::Simplified},
      {{{"LC_ALL", "zh_HK.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, Edition::Traditional},
      {{{"LC_MESSAGES", "zh_TW"}, {"LANG", "zh_CN"}}, Edition::Traditional},
      // An empty variable counts as not set.
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_TW.UTF-8"}}, Edition::Traditional},
      {{{"LANGUAGE", "zh_TW:zh_CN:en"}}, Edition::Traditional},
      {{{"LANGUAGE", "zh_CN:zh_TW"}}, Edition::Simplified},
      {{{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "zh_TW"}}, Edition::Simplified},
      // KQ_EDITION overrides, in any letter case; other values are ignored.
      {{{"KQ_EDITION", "traditional"}, {"LANG", "zh_CN.UTF-8"}}, Edition::Traditional},
      {{{"KQ_EDITION", "Simplified"}, {"LC_ALL", "zh_TW.UTF-8"}}, Edition::Simplified},
      {{{"KQ_EDITION", "klingon"}, {"LANG", "zh_TW.UTF-8"}}, Edition::Traditional},
  };
  int n = 0;
  for (const auto& c : cases) EXPECT_EQ(ChooseEdition(From(c.vars)), c.expected) << "case " << n++;
}

TEST(Edition, SetEditionFixesTheProcessUntilCleared) {
  ::setenv("KQ_EDITION", "traditional", 1);
  EXPECT_EQ(CurrentEdition(), Edition::Traditional);
  // The fixed edition wins although KQ_EDITION still says traditional.
  SetEdition(Edition::Simplified);
  EXPECT_EQ(CurrentEdition(), Edition::Simplified);
  // Both the fixed edition and the variable outlive a test in the same process, so each is cleared
  // before the end.
  SetEdition(std::nullopt);
  EXPECT_EQ(CurrentEdition(), Edition::Traditional);
  ::setenv("KQ_EDITION", "simplified", 1);
  EXPECT_EQ(CurrentEdition(), Edition::Simplified) << "the environment is read at each call";
  ::unsetenv("KQ_EDITION");
}

}  // namespace
}  // namespace kq::ui
