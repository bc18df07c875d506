/*
 * Checks string functions that take UTF-8 text but count positions and lengths in characters,
 * starting at 1. The tables cover cutting, searching, trimming, letter case and replacing, with
 * Chinese and full-width text so that a byte offset taken for a character position fails. Later
 * tests feed malformed bytes, each of which counts as one character, and finish with random input
 * that must split and join without loss.
 */
#include "platform/basic/text.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/platform/basic/expect_runtime_error.h"

namespace kq {
namespace {

// A template caption: Chinese text in full-width brackets (U+FF08, U+FF09), 3 bytes each.
const std::string kCaption = "考勤月报表（日报）";

// The caption's 27 bytes are nine characters, with the opening bracket at position 6 and the
// closing one at 9. Lengths beyond the end are cut to what is there, and a start beyond the end
// gives an empty string instead of an error.
TEST(TextTest, CountsAndCutsByCharacter) {
  EXPECT_EQ(kCaption.size(), 27u);
  EXPECT_EQ(Len(kCaption), 9);
  EXPECT_EQ(Left(kCaption, 2), "考勤");
  EXPECT_EQ(Left(kCaption, 0), "");
  EXPECT_EQ(Left(kCaption, 100), kCaption);
  EXPECT_EQ(Right(kCaption, 4), "（日报）");
  EXPECT_EQ(Right(kCaption, 9), kCaption);
  EXPECT_EQ(Right(kCaption, 0), "");
  EXPECT_EQ(Mid(kCaption, 6), "（日报）");
  EXPECT_EQ(Mid(kCaption, 6, 1), "（");
  EXPECT_EQ(Mid(kCaption, 2, 2), "勤月");
  EXPECT_EQ(Mid(kCaption, 9, 5), "）");
  EXPECT_EQ(Mid(kCaption, 10), "");
  EXPECT_EQ(Mid(kCaption, 1000, 2), "");
  EXPECT_EQ(Mid(kCaption, 1, 0), "");
  // Dropping a caption's first and last character.
  EXPECT_EQ(Mid("［姓名］", 2, Len("［姓名］") - 2), "姓名");
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(Len("a😀b"), 3);  // a 4-byte character counts once
  EXPECT_EQ(Mid("a😀b", 2, 1), "😀");
  EXPECT_EQ(Len("Ａ１"), 2);
}

// Positions below 1 and negative lengths are errors, unlike positions past the end. StringOf(2,
// "") fails because there is no first character to repeat. For Replace a count of -1 means no
// limit, so -2 is the first count refused.
TEST(TextTest, BadArgumentsRaise5) {
  EXPECT_RUNTIME_ERROR(Mid(kCaption, 0), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Mid(kCaption, -1, 2), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Mid(kCaption, 1, -1), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Left(kCaption, -1), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Right(kCaption, -1), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(InStr(0, kCaption, "勤"), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Space(-1), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(StringOf(-1, "x"), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(StringOf(2, ""), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Replace("abc", "b", "x", 0), ErrorNumber::kInvalidCall);
  EXPECT_RUNTIME_ERROR(Replace("abc", "b", "x", 1, -2), ErrorNumber::kInvalidCall);
}

// The result counts from the beginning of the text, not from start: searching "abab" for "ab" from
// 2 gives 3. An empty search text is found at start itself, up to one past the last character, so
// 10 works on the nine-character caption and 11 gives 0. An empty text gives 0 even for an empty
// search.
TEST(TextTest, InStrCountsCharacters) {
  const struct {
    int32_t start;
    std::string text, find;
    int32_t at;
  } cases[] = {
      {1, kCaption, "（", 6},  {1, kCaption, "日报", 7}, {6, kCaption, "（", 6},
      {7, kCaption, "（", 0},  {1, kCaption, "x", 0},    {1, kCaption, "", 1},
      {4, kCaption, "", 4},    {10, kCaption, "", 10},   {11, kCaption, "", 0},
      {1, "", "a", 0},         {1, "", "", 0},           {20, kCaption, "）", 0},
      {1, "a.b.c", ".", 2},    {3, "a.b.c", ".", 4},     {1, "aaa", "aa", 1},
      {2, "abab", "ab", 3},    {1, "ab中c", "c", 4},     {1, "ＡA", "A", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InStr(c.start, c.text, c.find), c.at) << c.start << " " << c.text << " " << c.find;
  // Without a start the search begins at 1, so the first of the two matches, at 4 and 8, is
  // returned.
  EXPECT_EQ(InStr(kCaption, "报"), 4);
}

// Only the ordinary space is removed; tabs and the full-width space stay. Blanks inside the text
// are kept too.
TEST(TextTest, TrimRemovesSpacesOnly) {
  const struct {
    std::string text, trim, ltrim, rtrim;
  } cases[] = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
      {"　全角　", "　全角　", "　全角　", "　全角　"},  // U+3000 is not a blank
      {" （日报） ", "（日报）", "（日报） ", " （日报）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trim) << '"' << c.text << '"';
    EXPECT_EQ(LTrim(c.text), c.ltrim) << '"' << c.text << '"';
    EXPECT_EQ(RTrim(c.text), c.rtrim) << '"' << c.text << '"';
  }
}

// Each pair is checked in both directions, so the mapping must be reversible for these letters.
// The signs × and ÷ lie 0x20 apart inside the Latin-1 letter range, just as capitals and small
// letters do, and must be left out of that shift.
TEST(TextTest, CaseChangesLettersAndKeepsEverythingElse) {
  const struct {
    const char* lower;
    const char* upper;
  } pairs[] = {
      {"abc_xls.xls", "ABC_XLS.XLS"},
      {"ａｂｚ", "ＡＢＺ"},          // full-width Latin
      {"àéøþ", "ÀÉØÞ"},            // Latin-1
      {"αβσω", "ΑΒΣΩ"},            // Greek
      {"яжѐџ", "ЯЖЀЏ"},            // Cyrillic
      {"考勤（日报）１２", "考勤（日报）１２"},
      {"÷ß", "÷ß"},                // no single capital: kept
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(UCase(p.lower), p.upper) << p.lower;
    EXPECT_EQ(LCase(p.upper), p.lower) << p.upper;
  }
  EXPECT_EQ(LCase("Mixed ＣＡＳＥ 中"), "mixed ｃａｓｅ 中");
  EXPECT_EQ(UCase("ς"), "ς") << "final sigma has no capital of its own here";
  EXPECT_EQ(LCase("×"), "×");
  // Bad bytes, including a lone lead byte of a 2-byte letter, pass unchanged.
  EXPECT_EQ(UCase("\xff\x80z\xc3"), "\xff\x80Z\xc3");
  // The first two bytes form À and become à; the final lead byte has no partner and stays as it
  // is.
  EXPECT_EQ(LCase("\xc3\x80\xc3"), "\xc3\xa0\xc3");
}

// Matches are taken from the left without overlap, so "aaa" with "aa" becomes "b" plus the
// remaining "a". Inserted text is not searched again, which keeps replacing "a" by "aa" finite.
// The characters before start are dropped from the result: "a-b-c" from 3 is "b-c", giving "b+c".
TEST(TextTest, ReplaceTable) {
  const struct {
    std::string text, find, replacement;
    int32_t start, count;
    std::string want;
  } cases[] = {
      {"Att_日报.xls", "Att_", "考勤月报表_", 1, -1, "考勤月报表_日报.xls"},
      {"Att_Att_.xls", "Att_", "X_", 1, -1, "X_X_.xls"},
      {"aaa", "aa", "b", 1, -1, "ba"},
      {"a-b-c", "-", "+", 1, 1, "a+b-c"},
      {"a-b-c", "-", "+", 1, 0, "a-b-c"},
      {"a-b-c", "-", "+", 3, -1, "b+c"},  // the text from start on, as the runtime returns it
      {"（日报）", "（", "(", 1, -1, "(日报）"},
      {"（日报）", "）", "", 2, -1, "日报"},
      {"abc", "", "x", 1, -1, "abc"},
      {"a", "a", "aa", 1, -1, "aa"},
      {"abc", "b", "x", 10, -1, ""},
      {"att_", "Att_", "x", 1, -1, "att_"},  // exact letter case
  };
  for (const auto& c : cases)
    EXPECT_EQ(Replace(c.text, c.find, c.replacement, c.start, c.count), c.want)
        << c.text << " / " << c.find;
}

TEST(TextTest, SpaceAndStringOf) {
  EXPECT_EQ(Space(0), "");
  EXPECT_EQ(Space(3), "   ");
  // Only the first character of the argument is repeated, whole and not just its first byte.
  EXPECT_EQ(StringOf(3, "中文"), "中中中");
  EXPECT_EQ(StringOf(2, "-"), "--");
  EXPECT_EQ(StringOf(0, "x"), "");
  EXPECT_EQ(Len(StringOf(5, "（")), 5);
}

// A sequence that is cut short, overlong, a surrogate or above the Unicode range is not decoded as
// a unit. Its bytes count singly, so the three surrogate bytes have length 3, while a valid
// three-byte character has length 1.
TEST(TextTest, BadUtf8CountsEachBadByteAsOneCharacter) {
  const struct {
    std::string text;
    int32_t length;
  } cases[] = {
      {"\xff\xfe", 2},
      {"a\xe4\xb8", 3},              // a 3-byte sequence cut short
      {"\xe4\xb8\xad\xff", 2},       // 中 then a bad byte
      {"\xc0\xaf", 2},               // overlong "/"
      {"\xed\xa0\x80", 3},           // a UTF-16 surrogate
      {"\xf4\x90\x80\x80", 4},       // above U+10FFFF
      {"\x80\x80", 2},               // continuation bytes alone
      {"\xe4\xb8\xad\xe6\x96\x87", 2},
      {std::string("a\0b", 3), 3},   // NUL is a character like any other
  };
  for (const auto& c : cases) EXPECT_EQ(Len(c.text), c.length) << c.length;
  EXPECT_EQ(Left("\xe4\xb8\xad\xff", 1), "中");
  EXPECT_EQ(Right("\xe4\xb8\xad\xff", 1), "\xff");
  EXPECT_EQ(Mid("a\xe4\xb8", 2, 1), "\xe4");
  // A bad byte in the text to find must not match inside a well-formed character.
  EXPECT_EQ(InStr("\xe4\xb8\xad", "\xb8"), 0);
  EXPECT_EQ(InStr("\xe4\xb8\xad\xb8", "\xb8"), 2);
  EXPECT_EQ(Replace("\xe4\xb8\xad", "\xb8", "x"), "\xe4\xb8\xad");
}

// Random bytes, half of them high: every function keeps every byte and never reads outside.
TEST(TextTest, ArbitraryBytesSplitAndJoinWithoutLoss) {
  // The fixed seed makes the generator produce the same sequence on each run, so a failing round
  // can be repeated.
  std::mt19937 random(20240105);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 24, '\0');
    // Half of the bytes fall in E0 to EF, the lead bytes of three-byte sequences, so truncated and
    // broken sequences turn up often.
    for (char& c : text) c = static_cast<char>(random() % 2 ? random() % 256 : 0xE0 + random() % 16);
    const auto characters = SplitCharacters(text);
    std::string joined;
    for (std::string_view c : characters) {
      // An empty piece would leave the joined text intact but make the character count wrong.
      ASSERT_FALSE(c.empty());
      joined += c;
    }
    ASSERT_EQ(joined, text);
    const int32_t n = Len(text);
    ASSERT_EQ(n, static_cast<int32_t>(characters.size()));
    // The cut may equal n, so the checks below also cover an empty remainder, where Mid starts one
    // past the end.
    const int32_t cut = n == 0 ? 0 : static_cast<int32_t>(random() % (n + 1));
    ASSERT_EQ(Left(text, cut) + Mid(text, cut + 1), text);
    ASSERT_EQ(Left(text, cut) + Right(text, n - cut), text);
    // Near the end fewer than three characters remain: with n = 5 and cut = 3 the expected length
    // is 2.
    ASSERT_EQ(Len(Mid(text, cut + 1, 3)), std::min(3, n - cut));
  }
}

}  // namespace
}  // namespace kq
