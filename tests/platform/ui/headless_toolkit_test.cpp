/*
 * Checks the toolkit that answers dialogs without a screen. MsgBox, InputBox and print previews go
 * to the current toolkit; for a box it takes the next queued answer of that kind, or the default
 * when none is queued, and records what was shown and how it was answered. Tests therefore queue
 * answers first, make the calls, and then read the record. The fixture installs a fresh toolkit
 * for each test, so queues and records start empty.
 */
#include "platform/ui/headless_toolkit.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/boxes.h"

namespace kq::ui {
namespace {

using Answered = ShownBox::Answered;

class HeadlessToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentToolkit(toolkit); }
  void TearDown() override { SetCurrentToolkit(nullptr); }
  std::shared_ptr<HeadlessToolkit> toolkit = std::make_shared<HeadlessToolkit>();
};

TEST_F(HeadlessToolkitTest, WithoutQueuedAnswersBoxesTakeTheirDefaults) {
  struct Case {
    MsgBoxButtons buttons;
    // Counts from 1 in display order, so 2 of YesNo is No and 3 of YesNoCancel is Cancel.
    int defaultButton;
    MsgBoxResult expected;
  } cases[] = {
      {MsgBoxButtons::OKOnly, 1, MsgBoxResult::OK},
      {MsgBoxButtons::OKCancel, 1, MsgBoxResult::OK},
      {MsgBoxButtons::YesNo, 1, MsgBoxResult::Yes},
      {MsgBoxButtons::YesNo, 2, MsgBoxResult::No},
      {MsgBoxButtons::YesNoCancel, 3, MsgBoxResult::Cancel},
      {MsgBoxButtons::RetryCancel, 1, MsgBoxResult::Retry},
      {MsgBoxButtons::AbortRetryIgnore, 2, MsgBoxResult::Retry},
      {MsgBoxButtons::YesNo, 3, MsgBoxResult::Yes},  // no third button: the first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MsgBox("text", c.buttons, MsgBoxIcon::None, "t", c.defaultButton), c.expected);
    // The result alone cannot show this: a scripted answer equal to the default would look the
    // same to the caller.
    EXPECT_EQ(toolkit->Shown().back().answered, Answered::Default);
    EXPECT_EQ(toolkit->Shown().back().button, c.expected);
  }
  EXPECT_EQ(InputBox("请输入", "选择模版……", "0"), "0");
  EXPECT_EQ(toolkit->Shown().back().answered, Answered::Default);
  EXPECT_EQ(toolkit->Shown().back().input, "0");
}

TEST_F(HeadlessToolkitTest, QueuedAnswersAreTakenInOrderPerKindOfBox) {
  toolkit->QueueButton(MsgBoxResult::No);
  toolkit->QueueInput("7");
  toolkit->QueueButton(MsgBoxResult::Yes);
  toolkit->QueueInputCancel();

  // Buttons and inputs wait in separate queues, so this box takes "7" although No was queued
  // before it.
  EXPECT_EQ(InputBox("p", std::nullopt, "0"), "7");
  EXPECT_EQ(MsgBox("q1", MsgBoxButtons::YesNo), MsgBoxResult::No);
  EXPECT_EQ(MsgBox("q2", MsgBoxButtons::YesNo), MsgBoxResult::Yes);
  EXPECT_EQ(InputBox("p", std::nullopt, "0"), "") << "Cancel gives empty text";
  EXPECT_EQ(toolkit->PendingButtons(), 0u);
  EXPECT_EQ(toolkit->PendingInputs(), 0u);

  const auto& shown = toolkit->Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].kind, ShownBox::Kind::Input);
  // The caller gets "" for a cancelled input, but the record keeps nullopt, so a test can still
  // tell Cancel from an empty answer.
  EXPECT_EQ(shown[3].input, std::nullopt);
  EXPECT_EQ(shown[3].button, MsgBoxResult::Cancel);
  for (const auto& box : shown) EXPECT_EQ(box.answered, Answered::Scripted);
}

TEST_F(HeadlessToolkitTest, AnEmptyAnswerIsTextNotCancel) {
  toolkit->QueueInput("");
  EXPECT_EQ(InputBox("p", std::nullopt, "0"), "");
  // The caller sees the same "" as after Cancel; here the record holds text that is present but
  // empty, and OK as the button.
  EXPECT_EQ(toolkit->Shown().back().input, std::optional<std::string>(""));
  EXPECT_EQ(toolkit->Shown().back().button, MsgBoxResult::OK);
}

TEST_F(HeadlessToolkitTest, AButtonTheBoxDoesNotOfferIsUsedUpAndTheDefaultTaken) {
  toolkit->QueueButton(MsgBoxResult::Yes);
  toolkit->QueueButton(MsgBoxResult::Cancel);
  // An OK box has no Yes, so the queued Yes is removed, marked as refused and replaced by the
  // default. If it stayed in the queue, the next box would meet Yes again instead of the Cancel
  // meant for it.
  EXPECT_EQ(MsgBox("only OK"), MsgBoxResult::OK);
  EXPECT_EQ(toolkit->Shown().back().answered, Answered::RefusedScript);
  EXPECT_EQ(MsgBox("ok or cancel", MsgBoxButtons::OKCancel), MsgBoxResult::Cancel);
  EXPECT_EQ(toolkit->Shown().back().answered, Answered::Scripted);
}

TEST_F(HeadlessToolkitTest, TheRecordHoldsEverythingTheBoxShowed) {
  MsgBox("无信息记录", MsgBoxButtons::OKOnly, MsgBoxIcon::Information, "提示信息");
  MsgBox("请选择人员再进行输出！");
  InputBox("请输入数字键选择模版：\n0，a.xls\n1，b.xls", "选择模版……", "0");

  // Message and input boxes share one record in the order of the calls, so the input box is entry
  // 2.
  const auto& shown = toolkit->Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, ShownBox::Kind::Message);
  EXPECT_EQ(shown[0].text, "无信息记录");
  EXPECT_EQ(shown[0].title, std::optional<std::string>("提示信息"));
  EXPECT_EQ(shown[0].icon, MsgBoxIcon::Information);
  EXPECT_EQ(shown[0].buttons, MsgBoxButtons::OKOnly);
  EXPECT_EQ(shown[1].title, std::nullopt) << "no title of the caller's own";
  EXPECT_EQ(shown[2].text, "请输入数字键选择模版：\n0，a.xls\n1，b.xls");
  EXPECT_EQ(shown[2].title, std::optional<std::string>("选择模版……"));
  EXPECT_EQ(shown[2].defaultText, "0");
  toolkit->ClearRecord();
  EXPECT_TRUE(toolkit->Shown().empty());
}

TEST_F(HeadlessToolkitTest, PrintPreviewsReturnAtOnceAndAreRecorded) {
  // The test creates no such file; the name is recorded just as it was passed.
  CurrentToolkit().ShowPrintPreview("考勤月报表_20240131093005_25.xls");
  ASSERT_EQ(toolkit->PrintPreviews().size(), 1u);
  EXPECT_EQ(toolkit->PrintPreviews()[0], "考勤月报表_20240131093005_25.xls");
}

TEST(Toolkit, WithoutOneSetTheProcessHasAHeadlessToolkit) {
  SetCurrentToolkit(nullptr);
  EXPECT_EQ(MsgBox("x", MsgBoxButtons::YesNo), MsgBoxResult::Yes);
  // The cast proves that the fallback is a headless toolkit, and the single entry below proves
  // that the box above went to it.
  auto* headless = dynamic_cast<HeadlessToolkit*>(&CurrentToolkit());
  ASSERT_NE(headless, nullptr);
  EXPECT_EQ(headless->Shown().size(), 1u);
}

TEST(MessageBox, ButtonsAreListedInDisplayOrder) {
  // The default button number given to MsgBox counts along this order.
  EXPECT_EQ(ButtonsOf(MsgBoxButtons::YesNoCancel),
            (std::vector<MsgBoxResult>{MsgBoxResult::Yes, MsgBoxResult::No, MsgBoxResult::Cancel}));
}

}  // namespace
}  // namespace kq::ui
