// The placeholder test, captions and sum cells of template texts.
#include "template/placeholder.h"

#include <gtest/gtest.h>

#include "template/sum_cell.h"

namespace kq::common {
namespace {

// Only presence counts: the order of the brackets, their widths and what lies between them do not
// matter, so "]反[" and "[]" both pass.
TEST(Placeholder, NeedsAnOpeningAndAClosingBracketOfEitherWidth) {
  const struct {
    const char* text;
    bool placeholder;
  } cases[] = {
      {"[工号]", true},   {"［工号］", true}, {"[工号］", true},   {"［工号]", true},
      {"姓名：[姓名]", true}, {"]反[", true},  {"[P]*8", true},     {"[]", true},
      {"[工号", false},   {"工号]", false},   {"［工号", false},   {"{E}", false},
      {"", false},        {"工号", false},    {"【工号】", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlaceholder(c.text), c.placeholder) << c.text;
}

// Characters, not bytes: in UTF-8 "［" takes three bytes and "[" one, yet either is dropped whole.
// Texts of fewer than two characters give an empty caption.
TEST(Placeholder, CaptionDropsTheFirstAndLastCharacter) {
  const struct {
    const char* text;
    const char* caption;
  } cases[] = {
      {"[工号]", "工号"},
      {"［标题］", "标题"},
      {"[标题］", "标题"},
      // A label before the brackets stays in the caption, which then names nothing.
      {"姓名[姓名]", "名[姓名"},
      {"[{E}]", "{E}"},
      {"[]", ""},
      {"x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceholderCaption(c.text), c.caption) << c.text;
}

// The braces must be the very first and last characters, so a leading blank rules the text out.
// What lies between is returned unchecked: "合计" comes back although it is no column, which is for
// SumCellProblem to judge.
TEST(SumCellTextTest, PlainBracesWithSomethingBetween) {
  const struct {
    const char* text;
    std::optional<std::string> columnText;
  } cases[] = {
      {"{E}", "E"},         {"{$H}", "$H"},       {"{AB}", "AB"},       {"{合计}", "合计"},
      {"{}", std::nullopt}, {"｛E｝", std::nullopt}, {"{E", std::nullopt}, {"E}", std::nullopt},
      {" {E}", std::nullopt}, {"", std::nullopt},   {"{", std::nullopt},
  };
  // Compares optionals, so nullopt for "{}" is distinct from an empty string.
  for (const auto& c : cases) EXPECT_EQ(SumCellText(c.text), c.columnText) << c.text;
}

}  // namespace
}  // namespace kq::common
