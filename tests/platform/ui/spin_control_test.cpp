/*
 * Tests a spin control that holds a number within a range and writes it into a text box, its
 * buddy. The fixture connects handlers to both controls that append to one list, so tests can
 * check the order of changes as well as the values. Tests that look at a later step alone clear
 * that list first.
 */
#include "platform/ui/spin_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/test_support.h"

namespace kq::ui {
namespace {

using testing::ExpectRuntimeError;

class SpinControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1949 lies outside the range set next, so finding it later proves that the buddy was not
    // written.
    year_text->SetText("1949");
    year->SetRange(2000, 2050);
    year->SetBuddy(year_text);
    // Connected last, so nothing done during setup is recorded.
    year_text->Change.Connect([this] { events.push_back("text:" + year_text->Text()); });
    year->Change.Connect([this] { events.push_back("spin:" + std::to_string(year->Value())); });
  }

  Ref<TextBox> year_text = TextBox::Create();
  Ref<SpinControl> year = SpinControl::Create();
  std::vector<std::string> events;
};

TEST_F(SpinControlTest, SettingTheValueWritesTheBuddyAndRaisesItsChangeFirst) {
  year->SetValue(2021);
  EXPECT_EQ(year->Value(), 2021);
  EXPECT_EQ(year_text->Text(), "2021");
  EXPECT_EQ(events, (std::vector<std::string>{"text:2021", "spin:2021"}));
}

TEST_F(SpinControlTest, TheSameValueAgainRaisesNoBuddyChange) {
  year->SetValue(2021);
  events.clear();
  year->SetValue(2021);
  // The spin control still raises its own Change; only the buddy, whose text is already 2021,
  // stays silent.
  EXPECT_EQ(events, (std::vector<std::string>{"spin:2021"}));
}

TEST_F(SpinControlTest, ValuesOutsideTheRangeAreRefusedAndChangeNothing) {
  year->SetValue(2010);
  events.clear();
  // 1999 and 2051 lie just outside the two ends of the range.
  for (int bad : {1999, 2051, 1949, -1}) {
    ExpectRuntimeError([&] { year->SetValue(bad); }, 380, "Invalid property value");
  }
  EXPECT_EQ(year->Value(), 2010);
  EXPECT_EQ(year_text->Text(), "2010");
  EXPECT_TRUE(events.empty());
}

TEST_F(SpinControlTest, TheEndsOfTheRangeAreAccepted) {
  year->SetValue(2000);
  EXPECT_EQ(year_text->Text(), "2000");
  year->SetValue(2050);
  EXPECT_EQ(year_text->Text(), "2050");
}

TEST_F(SpinControlTest, ArrowsStepAndStopAtTheEnds) {
  year->SetIncrement(20);
  year->SetValue(2005);
  year->Up();
  EXPECT_EQ(year->Value(), 2025);
  year->Up();
  EXPECT_EQ(year->Value(), 2045);
  // 2045 plus 20 would be 2065, so the step is cut to 2050.
  year->Up();
  EXPECT_EQ(year->Value(), 2050);
  events.clear();
  year->Up();  // already at the top: nothing happens
  EXPECT_TRUE(events.empty());
  year->SetValue(2010);
  // 2010 minus 20 would be 1990, so it stops at 2000.
  year->Down();
  EXPECT_EQ(year->Value(), 2000);
  EXPECT_EQ(year_text->Text(), "2000");
}

TEST_F(SpinControlTest, ADesignValueLeavesTheBuddysDesignText) {
  year->SetDesignValue(2000);
  EXPECT_EQ(year->Value(), 2000);
  EXPECT_EQ(year_text->Text(), "1949");
  EXPECT_TRUE(events.empty());
  ExpectRuntimeError([&] { year->SetDesignValue(3000); }, 380, "Invalid property value");
}

TEST_F(SpinControlTest, BadRangeAndIncrementAreRefused) {
  ExpectRuntimeError([&] { year->SetRange(12, 1); }, 380, "Invalid property value");
  ExpectRuntimeError([&] { year->SetIncrement(0); }, 380, "Invalid property value");
  // The refused calls leave the earlier range and the default increment of 1 in place.
  EXPECT_EQ(year->Min(), 2000);
  EXPECT_EQ(year->Max(), 2050);
  EXPECT_EQ(year->Increment(), 1);
}

TEST(SpinControl, WorksWithoutABuddy) {
  auto spin = SpinControl::Create();
  spin->SetRange(1, 12);
  int changes = 0;
  spin->Change.Connect([&] { ++changes; });
  spin->SetValue(12);
  EXPECT_EQ(spin->Value(), 12);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace kq::ui
