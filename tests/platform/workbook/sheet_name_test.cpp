/*
 * Checks which sheet names are accepted, how a refused one is repaired, and how a number is added
 * to a name without passing 31 characters.
 */
#include "platform/workbook/sheet_name.h"

#include <gtest/gtest.h>

namespace kq::workbook {
namespace {

TEST(SheetName, ExcelsRuleAndItsRepair) {
  struct Case {
    std::string name;
    bool valid;
    std::string repaired;  // for names of 1 to 31 characters
  } cases[] = {
      {"Sheet1", true, "Sheet1"},
      {std::string(31, 'x'), true, std::string(31, 'x')},
      {"\xE6\x9C\x88\xE6\x8A\xA5", true, "\xE6\x9C\x88\xE6\x8A\xA5"},  // characters, not bytes
      {"", false, ""},
      {std::string(32, 'x'), false, ""},
      {"a:b\\c/d?e*f[g]", false, "a_b_c_d_e_f_g_"},
      {"'x'", false, "_x_"},
      {"it's", true, "it's"},
      {"history", false, "history (2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidSheetName(c.name), c.valid) << c.name;
    // An empty repaired field marks names outside the repair's range, so those rows test validity
    // only.
    if (!c.repaired.empty()) {
      EXPECT_EQ(RepairedSheetName(c.name), c.repaired) << c.name;
      EXPECT_TRUE(IsValidSheetName(RepairedSheetName(c.name))) << c.name;
    }
  }
}

TEST(SheetName, NumberedNamesFitIn31Characters) {
  EXPECT_EQ(NumberedSheetName("Data", 2), "Data (2)");
  // The suffix takes 5 characters, so the base is cut to 26 to make 31.
  EXPECT_EQ(NumberedSheetName(std::string(31, 'x'), 12), std::string(26, 'x') + " (12)");
}

}  // namespace
}  // namespace kq::workbook
