/*
 * Drives a ScriptToolkit over a string stream and checks both what its boxes return and what it
 * prints about them. Answers are queued first; a box then takes an entry that fits its kind or
 * falls back to its default. The fixture's callback writes a marker into the same stream, so the
 * order of marker, box line and answer line can be compared as one text.
 */
#include "host/kqhost/script_toolkit.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kq::host {
namespace {

using ui::MsgBoxButtons;
using ui::MsgBoxIcon;
using ui::MsgBoxResult;

class ScriptToolkitTest : public ::testing::Test {
 protected:
  // out_ is declared before toolkit_, so the stream is built before the toolkit receives it and is
  // destroyed after it.
  ScriptToolkitTest() : toolkit_(out_, [this] { out_ << "(before box)\n"; }) {}
  MsgBoxResult Message(MsgBoxButtons buttons, const char* text = "text") {
    return toolkit_.ShowMessageBox({text, std::string("提示信息"), buttons, MsgBoxIcon::Information, 1});
  }
  std::optional<std::string> Input() { return toolkit_.ShowInputBox({"prompt", std::nullopt, "dflt"}); }
  std::ostringstream out_;
  ScriptToolkit toolkit_;
};

TEST_F(ScriptToolkitTest, PrintsEachBoxAndItsAnswer) {
  EXPECT_EQ(Message(MsgBoxButtons::OKCancel, "模版文件：\n\r/a.xls"), MsgBoxResult::OK);
  EXPECT_EQ(Input(), "dflt");
  EXPECT_EQ(out_.str(),
            "(before box)\n"
            "msgbox: 提示信息 | 模版文件：\\n\\r/a.xls | OK/Cancel | information\n"
            "answered: OK (default, nothing queued)\n"
            "(before box)\n"
            "inputbox:  | prompt | dflt\n"
            "answered: \"dflt\" (default, nothing queued)\n");
}

TEST_F(ScriptToolkitTest, ButtonsGoToMessageBoxesAndTextsToInputBoxesInQueueOrder) {
  toolkit_.QueueAnswer({"typed text", true});
  toolkit_.QueueAnswer({"no", false});
  toolkit_.QueueAnswer({"cancel", true});  // quoted: the text "cancel"
  toolkit_.QueueAnswer({"cancel", false});  // whichever box comes first
  toolkit_.QueueAnswer({"yes", false});     // not on an OK box: used up, default taken
  toolkit_.QueueAnswer({"ok", false});      // an input box's default text
  EXPECT_EQ(Message(MsgBoxButtons::YesNo), MsgBoxResult::No);  // the text waits
  EXPECT_EQ(Input(), "typed text");
  EXPECT_EQ(Input(), "cancel");
  // The unquoted cancel closes the box without a text, while the quoted one just before came back
  // as an ordinary string.
  EXPECT_EQ(Input(), std::nullopt);
  EXPECT_EQ(Message(MsgBoxButtons::OKOnly), MsgBoxResult::OK);
  EXPECT_EQ(Input(), "dflt");
  EXPECT_EQ(toolkit_.PendingAnswers(), 0u);
  // The queue is empty here, so the printed reason is "nothing queued", unlike the OK box above,
  // which used up the queued Yes.
  EXPECT_EQ(Message(MsgBoxButtons::OKCancel), MsgBoxResult::OK);
  const std::string out = out_.str();
  const char* answers[] = {"answered: No\n",
                           "answered: \"typed text\"\n",
                           "answered: \"cancel\"\n",
                           "answered: cancel\n",
                           "answered: OK (default; the queued Yes is not on this box)\n",
                           "answered: \"dflt\" (default)\n",
                           "answered: OK (default, nothing queued)\n"};
  size_t from = 0;
  for (const char* line : answers) {
    size_t at = out.find(line, from);
    ASSERT_NE(at, std::string::npos) << line << "\nin:\n" << out;
    // Searching on from the last hit makes this a check of order, not just of presence. The next
    // search may start on the same match because the texts all differ and each ends in a line
    // break, so two entries cannot match at one position.
    from = at;
  }
  // The record of the toolkit keeps every box for the plug-ins' tests.
  EXPECT_EQ(toolkit_.Shown().size(), 7u);
}

TEST(BoxTexts, ButtonsAndIcons) {
  EXPECT_EQ(ButtonsText(MsgBoxButtons::OKOnly), "OK");
  EXPECT_EQ(ButtonsText(MsgBoxButtons::YesNoCancel), "Yes/No/Cancel");
  EXPECT_EQ(IconText(MsgBoxIcon::None), "none");
  EXPECT_EQ(IconText(MsgBoxIcon::Critical), "critical");
  EXPECT_EQ(IconText(MsgBoxIcon::Exclamation), "exclamation");
}

}  // namespace
}  // namespace kq::host
