#include <gtest/gtest.h>

#include "host/components/employee_list.h"

namespace kq::host {
namespace {

TEST(FormatEmployeeEntry, PadsNumbersToOneWidthThenAtLeastFiveBlanks) {
  struct Case {
    const char* number;
    const char* name;
    int width;
    int blanks;
    const char* expected;
  } cases[] = {
      {"0012", "王伟", 4, 5, "0012     王伟"},
      {"12", "王伟", 4, 5, "12       王伟"},
      {"0012", "王伟", 4, 2, "0012     王伟"},     // never fewer than five
      {"0012", "王伟", 4, 8, "0012        王伟"},  // more when asked
      {"工01", "李", 4, 5, "工01      李"},        // width counts characters, not bytes
      {"0012", "", 4, 5, "0012     "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatEmployeeEntry(c.number, c.name, c.width, c.blanks), c.expected) << c.number;
}

}  // namespace
}  // namespace kq::host
