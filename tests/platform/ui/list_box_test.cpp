/*
 * Covers the selection modes of a list box, driven by simulated clicks and by code. The fixture
 * supplies five entries in Extended mode and counts Click events; the two tests after it build
 * their own lists for single and Simple selection. Selected entries, the list index and the event
 * are checked side by side, since one click can change the first two and raise the third.
 */
#include "platform/ui/list_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/ui/test_support.h"

namespace kq::ui {
namespace {

using testing::ExpectRuntimeError;

// Asks each entry in turn instead of trusting SelCount, so the two can be checked against one
// another. Positions come out ascending, in whatever order they were clicked.
std::vector<int> SelectedPositions(const ListBox& list) {
  std::vector<int> out;
  for (int i = 0; i < list.ListCount(); ++i)
    if (list.Selected(i)) out.push_back(i);
  return out;
}

class ExtendedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list->SetMultiSelect(MultiSelect::Extended);
    for (const char* e : {"0001     张三", "0002     李四", "0003     王五", "0004     赵六",
                          "0005     钱七"})
      list->AddItem(e);
    list->Click.Connect([this] { ++clicks; });
  }
  Ref<ListBox> list = ListBox::Create();
  int clicks = 0;
};

TEST_F(ExtendedListTest, ClickCtrlAndShiftSelectAsTheUserExpects) {
  // Each step starts from the selection the one before left, so the order matters. Step 5 shows
  // that a Ctrl click moves the anchor even when it deselects: step 4 took entry 3 out, yet Shift
  // on 1 selects from 1 to 3 and drops 4.
  struct Step {
    char how;  // 'c' click, 'k' ctrl, 's' shift
    int index;
    std::vector<int> selected;
  } steps[] = {
      {'c', 1, {1}},
      {'k', 3, {1, 3}},
      {'k', 4, {1, 3, 4}},
      {'k', 3, {1, 4}},        // Ctrl again deselects
      {'s', 1, {1, 2, 3}},  // the range from the anchor (the last Ctrl click) replaces the rest
      {'c', 2, {2}},
      {'s', 4, {2, 3, 4}},
      {'s', 0, {0, 1, 2}},  // the anchor stays at the last plain click
  };
  int n = 0;
  for (const auto& s : steps) {
    if (s.how == 'c') list->ClickItem(s.index);
    if (s.how == 'k') list->CtrlClickItem(s.index);
    if (s.how == 's') list->ShiftClickItem(s.index);
    ++n;
    EXPECT_EQ(SelectedPositions(*list), s.selected) << "step " << n;
    EXPECT_EQ(list->SelCount(), static_cast<int>(s.selected.size())) << "step " << n;
    // The index follows the entry clicked last, even when that click deselected it, as in step 4.
    EXPECT_EQ(list->ListIndex(), s.index) << "step " << n;
  }
  EXPECT_EQ(clicks, n);
}

TEST_F(ExtendedListTest, ThreeCtrlClicksGiveThreeSelected) {
  list->CtrlClickItem(0);
  list->CtrlClickItem(2);
  list->CtrlClickItem(4);
  EXPECT_EQ(list->SelCount(), 3);
  EXPECT_EQ(clicks, 3);
}

TEST_F(ExtendedListTest, ClearEmptiesEntriesAndSelection) {
  list->ClickItem(2);
  list->Clear();
  EXPECT_EQ(list->ListCount(), 0);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(list->ListIndex(), -1);
  list->AddItem("0009     新人");
  EXPECT_FALSE(list->Selected(0));
}

TEST_F(ExtendedListTest, SelectionFollowsEntriesWhenOthersAreInsertedOrRemoved) {
  list->ClickItem(2);
  // Inserted ahead of the selected entry, which moves from 2 to 3 and takes its selection and the
  // index with it.
  list->AddItem("0000     首位", 0);
  EXPECT_EQ(list->List(0), "0000     首位");
  EXPECT_EQ(SelectedPositions(*list), std::vector<int>{3});
  EXPECT_EQ(list->ListIndex(), 3);
  list->RemoveItem(0);
  EXPECT_EQ(SelectedPositions(*list), std::vector<int>{2});
  EXPECT_EQ(list->ListIndex(), 2);
  // Removing the selected entry drops the selection; the entry that moves up into position 2 does
  // not inherit it.
  list->RemoveItem(2);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(list->ListIndex(), -1);
}

TEST_F(ExtendedListTest, PositionsOutsideTheListAreRefused) {
  // The error depends on the kind of access: 381 for reading or clicking a bad position, 380 for
  // assigning the index, and 5 for inserting or removing.
  ExpectRuntimeError([&] { list->Selected(5); }, 381, "Invalid property array index");
  ExpectRuntimeError([&] { list->List(-1); }, 381, "Invalid property array index");
  ExpectRuntimeError([&] { list->ClickItem(5); }, 381, "Invalid property array index");
  ExpectRuntimeError([&] { list->SetListIndex(5); }, 380, "Invalid property value");
  ExpectRuntimeError([&] { list->AddItem("x", 7); }, 5, "Invalid procedure call or argument");
  ExpectRuntimeError([&] { list->RemoveItem(5); }, 5, "Invalid procedure call or argument");
  EXPECT_EQ(clicks, 0);
}

TEST_F(ExtendedListTest, SelectedCanBeSetFromCode) {
  list->SetSelected(1, true);
  list->SetSelected(3, true);
  EXPECT_EQ(SelectedPositions(*list), (std::vector<int>{1, 3}));
  list->SetSelected(1, false);
  EXPECT_EQ(SelectedPositions(*list), std::vector<int>{3});
}

TEST(ListBox, SingleSelectionKeepsOneEntry) {
  auto list = ListBox::Create();
  for (const char* e : {"a", "b", "c"}) list->AddItem(e);
  list->ClickItem(0);
  list->CtrlClickItem(2);  // no multiple selection: a plain click
  EXPECT_EQ(SelectedPositions(*list), std::vector<int>{2});
  // With single selection this moves the choice from 2 to 1; in the Extended list above the same
  // call adds to the selection.
  list->SetSelected(1, true);
  EXPECT_EQ(SelectedPositions(*list), std::vector<int>{1});
  int clicks = 0;
  list->Click.Connect([&] { ++clicks; });
  // Setting the index from code raises Click as a user's click would, and so does clearing it with
  // -1 below.
  list->SetListIndex(0);
  EXPECT_EQ(SelectedPositions(*list), std::vector<int>{0});
  EXPECT_EQ(clicks, 1);
  list->SetListIndex(-1);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(clicks, 2);
}

TEST(ListBox, SimpleSelectionTogglesOnEveryClick) {
  auto list = ListBox::Create();
  list->SetMultiSelect(MultiSelect::Simple);
  for (const char* e : {"a", "b", "c"}) list->AddItem(e);
  list->ClickItem(0);
  list->ClickItem(2);
  EXPECT_EQ(SelectedPositions(*list), (std::vector<int>{0, 2}));
  // In Simple mode a plain click flips its own entry and leaves the others alone, so clicks on 0,
  // 2 and 0 again leave only 2.
  list->ClickItem(0);
  EXPECT_EQ(SelectedPositions(*list), std::vector<int>{2});
}

}  // namespace
}  // namespace kq::ui
