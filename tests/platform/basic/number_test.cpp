/*
 * Checks the reading, printing and rounding of numbers as free functions: IsNumericText,
 * ParseNumber, FormatNumber and RoundHalfEven. Tables pair an input with its expected result, and
 * the parser is also held against strtod. One test repeats a few cases under a locale with a
 * decimal comma; the CommaLocale guard changes process-wide state for that and puts it back when
 * it leaves scope.
 */
#include "platform/basic/number.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace kq {
namespace {

// Blanks around a number are allowed, inside it not. D works as an exponent letter like E. An
// exponent needs digits, and a value past the doubles such as 1e400 is refused although
// ParseNumber still reads it, as infinity.
TEST(NumberTest, IsNumericTextTable) {
  const struct {
    const char* text;
    bool numeric;
  } cases[] = {
      {"1", true},        {" 1 ", true},      {"\t7\t", true},     {"-1", true},
      {"+1", true},       {"1.5", true},      {".5", true},        {"5.", true},
      {"1e5", true},      {"1E+5", true},     {"1.5e-3", true},    {"2D3", true},
      {"007", true},      {"-0.0", true},     {"", false},         {" ", false},
      {".", false},       {"-", false},       {"e5", false},       {"1e", false},
      {"1e+", false},     {"abc", false},     {"1a", false},       {"--1", false},
      {"1 2", false},     {"0x10", false},    {"1.2.3", false},    {"１", false},
      {"1e400", false},   {"+-1", false},     {"1_000", false},    {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumericText(c.text), c.numeric) << '"' << c.text << '"';
}

// Every numeric text reads as the C library's strtod reads it, bit for bit, near the edges
// of the doubles too.
TEST(NumberTest, ParseNumberRoundsAsStrtod) {
  // Only spellings that strtod knows belong here: it would stop at the D of "2D3" and return 2.
  const char* texts[] = {
      "0", "-0", "0.1", "-0.30000000000000004", "7.5", "12345.678", "0.000001",
      "3.14159265358979323846264338327950288", "123456789012345678901234567890",
      "9007199254740993", "1.7976931348623157e308", "1.7976931348623159e308", "1e309",
      "-1e309", "2.2250738585072014e-308", "2.2250738585072011e-308", "4.9e-324",
      "2.4e-324", "1e-400", "-1e-400", "000123.4500", "1e22", "1e23", "8.589973e9",
  };
  for (const char* text : texts) {
    const double expected = strtod(text, nullptr);
    const std::optional<double> read = ParseNumber(text);
    ASSERT_TRUE(read) << text;
    // -0.0 == 0.0 is true, so the comparison below would miss a lost sign, as in "-1e-400", which
    // underflows to -0.0.
    EXPECT_EQ(std::signbit(*read), std::signbit(expected)) << text;
    EXPECT_TRUE(*read == expected || (std::isnan(*read) && std::isnan(expected))) << text;
  }
}

TEST(NumberTest, ParseNumberValues) {
  EXPECT_EQ(ParseNumber(" -12.5 "), -12.5);
  EXPECT_EQ(ParseNumber("2D3"), 2000);
  EXPECT_EQ(ParseNumber(".25"), 0.25);
  EXPECT_EQ(ParseNumber("1e-400"), 0.0) << "underflow reads as zero";
  EXPECT_TRUE(std::isinf(*ParseNumber("-1e400")));
  EXPECT_LT(*ParseNumber("-1e400"), 0);
  EXPECT_FALSE(ParseNumber("x").has_value());
}

// Switches LC_NUMERIC to a locale with a decimal comma, building one with localedef in a
// temporary folder when none is installed; restores the previous locale at the end.
class CommaLocale {
 public:
  // Each failing step returns early and leaves the locale as it was; the test then asks active()
  // and skips.
  CommaLocale() {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale may overwrite the string it returned earlier, so the name is copied.
    saved_ = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
    char folder[] = "/tmp/kq-locale-XXXXXX";
    if (!mkdtemp(folder)) return;
    // Set before localedef runs, so that the destructor removes the folder even when the build
    // fails.
    folder_ = folder;
    const std::string command = "localedef -i de_DE -f UTF-8 " + folder_ +
                                "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    // The C library looks for locales under LOCPATH, so it must be set before the next setlocale.
    setenv("LOCPATH", folder_.c_str(), 1);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    if (!folder_.empty()) {
      unsetenv("LOCPATH");
      std::system(("rm -rf " + folder_).c_str());
    }
  }
  // Asks the locale in force instead of remembering which branch of the constructor was taken.
  bool active() const { return std::localeconv()->decimal_point[0] == ','; }

 private:
  std::string saved_;
  std::string folder_;
};

TEST(NumberTest, IgnoresTheCLocale) {
  // A host that switches to a locale with a decimal comma must not change how numbers read
  // and print.
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma available";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  // Proves that printf-style output really changed; without it the checks below could pass with no
  // comma locale at work.
  ASSERT_STREQ(printed, "1,5") << "the locale is in force";
  EXPECT_EQ(ParseNumber("1.5"), 1.5);
  EXPECT_FALSE(IsNumericText("1,5"));
  EXPECT_EQ(FormatNumber(8.5), "8.5");
  EXPECT_EQ(FormatNumber(1.5e-7), "1.5E-07");
}

TEST(NumberTest, FormatNumberAsCStr) {
  // At most 15 significant digits are printed, so 0.1 + 0.2, which is 0.30000000000000004, gives
  // 0.3. Small values stay plain down to 0.0001 and turn to an exponent of at least two digits at
  // 0.00001. Negative zero loses its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {8.5, "8.5"},
      {0, "0"},
      {-0.0, "0"},
      {-3, "-3"},
      {1e16, "1E+16"},
      {1e15, "1E+15"},
      {123456789012345, "123456789012345"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-1.5e-7, "-1.5E-07"},
      {2.5e300, "2.5E+300"},
      {45296.5, "45296.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.text;
}

TEST(NumberTest, RoundHalfEvenTable) {
  // Ties go to the even neighbour: 2.5 to 2, 3.5 to 4. The last value is 2^52 + 1, where doubles
  // lie 1 apart; rounding by adding 0.5 would move it to the next even number.
  const struct {
    double value, rounded;
  } cases[] = {
      {2.5, 2},   {3.5, 4},      {-2.5, -2},      {-3.5, -4},      {0.5, 0},
      {1.5, 2},   {-0.5, 0},     {2.4999, 2},     {2.5001, 3},     {-2.5001, -3},
      {7, 7},     {32766.5, 32766}, {32767.5, 32768}, {-32768.5, -32768}, {4503599627370497.0, 4503599627370497.0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

}  // namespace
}  // namespace kq
