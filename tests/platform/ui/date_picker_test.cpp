/*
 * Checks the value and Change event of a date picker, and the size check of an image list.
 */
#include "platform/ui/date_picker.h"

#include <gtest/gtest.h>

#include "platform/ui/image_list.h"
#include "tests/platform/ui/test_support.h"

namespace kq::ui {
namespace {

TEST(DatePicker, KeepsTheTimeOfDayAndRaisesChangeOnlyForANewValue) {
  auto picker = DatePicker::Create();
  int changes = 0;
  picker->Change.Connect([&] { ++changes; });
  Date afternoon = Date::FromYmdHms(2021, 3, 15, 14, 0, 0);
  picker->SetValue(afternoon);
  EXPECT_EQ(picker->Value(), afternoon);
  EXPECT_EQ(picker->Value().Hour(), 14);
  picker->SetValue(afternoon);
  EXPECT_EQ(changes, 1);
  // The same day with the time cut off, so 14:00 becomes midnight. It counts as new because the
  // whole date and time is compared, not the day alone.
  picker->SetValue(afternoon.DatePart());
  EXPECT_EQ(changes, 2);
}

TEST(ImageList, RefusesAnEmptyImageSize) {
  auto images = ImageList::Create();
  testing::ExpectRuntimeError([&] { images->SetImageSize(0, 16); }, 380,
                              "Invalid property value");
  // The refused call leaves the width it had since Create.
  EXPECT_EQ(images->ImageWidth(), 16);
}

}  // namespace
}  // namespace kq::ui
