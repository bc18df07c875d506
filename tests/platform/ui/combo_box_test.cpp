/*
 * Checks how a combo box keeps its list index, its text and its Click event in step. The fixture
 * tests run on a drop-down list, where assigned text must match an entry; the last test uses a box
 * in its default style, which also takes text that matches none.
 */
#include "platform/ui/combo_box.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/test_support.h"

namespace kq::ui {
namespace {

using testing::ExpectRuntimeError;

class WageTypeListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    combo->SetStyle(ComboStyle::DropDownList);
    for (const char* e : {"", "月薪", "Hourly"}) combo->AddItem(e);
    // Connected after the entries are added, so the count holds only what a test does itself.
    combo->Click.Connect([this] { ++clicks; });
  }
  Ref<ComboBox> combo = ComboBox::Create();
  int clicks = 0;
};

TEST_F(WageTypeListTest, TheTextIsTheChosenEntry) {
  EXPECT_EQ(combo->ListIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
  combo->SetListIndex(1);
  EXPECT_EQ(combo->Text(), "月薪");
  // Entry 0 is itself empty, so the text is "" both here and at index -1; only the index and the
  // click count tell the two apart.
  combo->SetListIndex(0);
  EXPECT_EQ(combo->Text(), "");
  combo->SetListIndex(-1);
  EXPECT_EQ(combo->Text(), "");
  EXPECT_EQ(clicks, 3);
  combo->SetListIndex(-1);
  EXPECT_EQ(clicks, 3) << "choosing the same entry again is no click";
}

TEST_F(WageTypeListTest, AssigningTheTextChoosesTheMatchingEntry) {
  combo->SetText("hourly");
  EXPECT_EQ(combo->ListIndex(), 2);
  EXPECT_EQ(combo->Text(), "Hourly");
  ExpectRuntimeError([&] { combo->SetText("时薪"); }, 383, "'Text' property is read-only");
  // The refused text leaves the earlier choice standing.
  EXPECT_EQ(combo->ListIndex(), 2);
}

TEST_F(WageTypeListTest, PositionsOutsideTheListAreRefused) {
  // Three entries give positions 0 to 2, and -1 means no choice, so 3 and -2 are the first values
  // outside.
  ExpectRuntimeError([&] { combo->SetListIndex(3); }, 380, "Invalid property value");
  ExpectRuntimeError([&] { combo->SetListIndex(-2); }, 380, "Invalid property value");
  ExpectRuntimeError([&] { combo->List(3); }, 381, "Invalid property array index");
  EXPECT_EQ(combo->List(1), "月薪");
}

TEST_F(WageTypeListTest, ClearForgetsEntriesChoiceAndText) {
  combo->SetListIndex(1);
  combo->Clear();
  EXPECT_EQ(combo->ListCount(), 0);
  EXPECT_EQ(combo->ListIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
}

TEST(ComboBox, ADropDownTakesAnyText) {
  auto combo = ComboBox::Create();
  combo->AddItem("a");
  combo->SetText("free text");
  EXPECT_EQ(combo->Text(), "free text");
  EXPECT_EQ(combo->ListIndex(), -1);
  combo->SetText("a");
  EXPECT_EQ(combo->ListIndex(), 0);
}

}  // namespace
}  // namespace kq::ui
