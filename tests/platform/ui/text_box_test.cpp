/*
 * Drives a text box both as a user would, by typing and pressing keys, and as code would, by
 * assigning and selecting text, then checks the text, the selection and the events raised. The
 * fixture connects recorders to Change and KeyPress before each test starts. Assigning starting
 * text is recorded as a change too, so tests that look at later changes clear the list first.
 * Limits and selection positions count characters, not bytes.
 */
#include "platform/ui/text_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/form.h"

namespace kq::ui {
namespace {

class TextBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box->Change.Connect([this] { changes.push_back(box->Text()); });
    // The code comes by reference, so a handler can alter it; this one only records it.
    box->KeyPress.Connect([this](int32_t& code) { keys.push_back(code); });
  }
  Ref<TextBox> box = TextBox::Create();
  std::vector<std::string> changes;
  std::vector<int32_t> keys;
};

TEST_F(TextBoxTest, TypingStopsAtTheMaximumLengthCountedInCharacters) {
  // Full-width and Chinese characters take three bytes each but count as one.
  struct Case {
    int max_length;
    std::string typed;
    std::string kept;
  } cases[] = {
      {15, "0012", "0012"},
      {5, "王小明（研发）部", "王小明（研"},
      {3, "abcdef", "abc"},
      {0, "没有上限的文字没有上限的文字没有上限的文字", "没有上限的文字没有上限的文字没有上限的文字"},
  };
  // A limit of 5 keeps five characters of three bytes each, 15 bytes in all; counting bytes would
  // stop after the first. A limit of 0 means no limit.
  for (const auto& c : cases) {
    auto b = TextBox::Create();
    b->SetMaxLength(c.max_length);
    b->Type(c.typed);
    EXPECT_EQ(b->Text(), c.kept) << c.typed;
  }
}

TEST_F(TextBoxTest, EnterReplacesTheWholeTextAndCutsIt) {
  box->SetMaxLength(4);
  box->SetText("9999");
  changes.clear();
  // The fifth character is over the limit and is dropped without a change event.
  box->Enter("张三丰先生");
  EXPECT_EQ(box->Text(), "张三丰先");
  // First the selected text is replaced by the first character, then each one is added.
  EXPECT_EQ(changes, (std::vector<std::string>{"张", "张三", "张三丰", "张三丰先"}));
}

TEST_F(TextBoxTest, CodeAssignmentIsNotCut) {
  box->SetMaxLength(2);
  box->SetText("12345");
  EXPECT_EQ(box->Text(), "12345");
  EXPECT_EQ(changes, (std::vector<std::string>{"12345"}));
  box->SetText("12345");
  EXPECT_EQ(changes.size(), 1u) << "no change event for the same text";
}

TEST_F(TextBoxTest, EveryKeyIsReportedAndEnterAddsNothing) {
  box->Type("ab");
  box->PressKey(TextBox::kEnter);
  EXPECT_EQ(keys, (std::vector<int32_t>{'a', 'b', 13}));
  EXPECT_EQ(box->Text(), "ab");
}

TEST_F(TextBoxTest, AHandlerCanSwallowOrChangeAKey) {
  // This handler runs beside the fixture's recorder. The box inserts the code as the handler
  // leaves it, and 0 inserts nothing: a becomes A, x is dropped, b passes.
  box->KeyPress.Connect([](int32_t& code) {
    if (code == 'x') code = 0;
    if (code == 'a') code = 'A';
  });
  box->Type("axb");
  EXPECT_EQ(box->Text(), "Ab");
}

TEST_F(TextBoxTest, LockedBoxesReportKeysButKeepTheirText) {
  box->SetText("2024");
  box->SetLocked(true);
  changes.clear();
  box->Type("1");
  box->PressKey(TextBox::kBackspace);
  box->Enter("1999");
  EXPECT_EQ(box->Text(), "2024");
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(keys.empty());
}

TEST_F(TextBoxTest, BackspaceDeletesOneCharacterOrTheSelection) {
  box->SetText("工号12");
  box->PressKey(TextBox::kBackspace);
  EXPECT_EQ(box->Text(), "工号1");
  box->Select(0, 2);
  EXPECT_EQ(box->SelText(), "工号");
  box->PressKey(TextBox::kBackspace);
  EXPECT_EQ(box->Text(), "1");
  // An empty selection only moves the insertion point, here before the first character.
  box->Select(0, 0);
  box->PressKey(TextBox::kBackspace);  // at the start: nothing to delete
  EXPECT_EQ(box->Text(), "1");
}

TEST_F(TextBoxTest, TypingIntoAFullBoxReplacesTheSelection) {
  box->SetMaxLength(3);
  box->SetText("abc");
  // Replacing the selected b keeps the length at 3 - 1 + 1 = 3, so the full box accepts the key.
  box->Select(1, 1);
  box->Type("中");
  EXPECT_EQ(box->Text(), "a中c");
  box->Type("d");  // full again, nothing selected
  EXPECT_EQ(box->Text(), "a中c");
}

TEST_F(TextBoxTest, SelectionIsClampedToTheText) {
  box->SetText("姓名");
  // Only one character follows position 1, so the length of 10 shrinks to 1.
  box->Select(1, 10);
  EXPECT_EQ(box->SelStart(), 1);
  EXPECT_EQ(box->SelLength(), 1);
  box->Select(-3, 1);
  EXPECT_EQ(box->SelStart(), 0);
  box->SelectAll();
  EXPECT_EQ(box->SelText(), "姓名");
}

TEST_F(TextBoxTest, FocusMakesTheBoxTheFormsActiveControlAndRaisesGotFocus) {
  auto form = Form::Create();
  box->SetName("TxtEmpID");
  form->AddControl(box);
  int focused = 0;
  // The handler runs inside SetFocus, so its selection is already in place when the checks below
  // read it.
  box->GotFocus.Connect([&] {
    ++focused;
    box->SelectAll();
  });
  box->SetText("0012");
  box->SetFocus();
  EXPECT_EQ(focused, 1);
  EXPECT_EQ(form->ActiveControl(), box.get());
  EXPECT_EQ(box->SelText(), "0012");
}

}  // namespace
}  // namespace kq::ui
