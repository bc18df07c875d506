/*
 * Exercises status bar panels and progress bar ranges through their public setters, each test on a
 * bar of its own. Calls that must be refused go to ExpectRuntimeError as a lambda together with
 * the error number and text they should raise; accepted values are read back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/progress_bar.h"
#include "platform/ui/status_bar.h"
#include "tests/platform/ui/test_support.h"

namespace kq::ui {
namespace {

using testing::ExpectRuntimeError;

TEST(StatusBar, PanelsCountFromOne) {
  auto bar = StatusBar::Create();
  EXPECT_EQ(bar->PanelCount(), 1);
  bar->SetPanelText(1, "人数：25");
  EXPECT_EQ(bar->PanelText(1), "人数：25");
  // With one panel the valid range is just 1, so 0 and 2 are its nearest neighbours on either
  // side.
  for (int bad : {0, 2, -1}) {
    ExpectRuntimeError([&] { bar->PanelText(bad); }, 35600, "Index out of bounds");
    ExpectRuntimeError([&] { bar->SetPanelText(bad, "x"); }, 35600, "Index out of bounds");
  }
  bar->SetPanelCount(3);
  bar->SetPanelText(3, "c");
  EXPECT_EQ(bar->PanelText(1), "");
  EXPECT_EQ(bar->PanelText(3), "c");
  ExpectRuntimeError([&] { bar->SetPanelCount(0); }, 380, "Invalid property value");
}

TEST(StatusBar, RaisesAChangeOnlyWhenAPanelReadsDifferently) {
  auto bar = StatusBar::Create();
  bar->SetPanelCount(2);
  std::vector<std::pair<int, std::string>> seen;
  // The handler reads the text back inside the event, so the recorded pairs also prove that the
  // new text is in place before the event is raised.
  bar->PanelTextChange.Connect([&](int panel) { seen.emplace_back(panel, bar->PanelText(panel)); });
  bar->SetPanelText(1, "");  // already empty: no change
  bar->SetPanelText(1, "正在处理中");
  bar->SetPanelText(1, "正在处理中");
  bar->SetPanelText(2, "b");
  bar->SetPanelText(1, "");
  const std::vector<std::pair<int, std::string>> expected = {{1, "正在处理中"}, {2, "b"}, {1, ""}};
  EXPECT_EQ(seen, expected);
}

TEST(ProgressBar, ValuesStayInsideTheRange) {
  auto bar = ProgressBar::Create();
  bar->SetMax(26);  // rows + 1, as an export sets it
  bar->SetMin(0);
  bar->SetValue(0);
  bar->SetValue(26);
  EXPECT_EQ(bar->Value(), 26);
  ExpectRuntimeError([&] { bar->SetValue(27); }, 380, "Invalid property value");
  ExpectRuntimeError([&] { bar->SetValue(-1); }, 380, "Invalid property value");
  ExpectRuntimeError([&] { bar->SetMin(26); }, 380, "Invalid property value");
  // The minimum is 0 here, so this would leave an empty range; equal bounds are refused from this
  // side just as in SetMin(26).
  ExpectRuntimeError([&] { bar->SetMax(0); }, 380, "Invalid property value");
  // The refused calls must leave both bounds as they were.
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 26);
  bar->SetMax(10);  // a smaller range pulls the value in
  EXPECT_EQ(bar->Value(), 10);
}

}  // namespace
}  // namespace kq::ui
