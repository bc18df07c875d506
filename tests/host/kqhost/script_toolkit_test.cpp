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

TEST_F(ScriptToolkitTest, AnswersGoToTheNextBoxWhateverItsKind) {
  toolkit_.QueueAnswer({"no", false});
  toolkit_.QueueAnswer({"cancel", false});
  toolkit_.QueueAnswer({"cancel", true});  // quoted: the text "cancel"
  toolkit_.QueueAnswer({"cancel", false});
  toolkit_.QueueAnswer({"yes", false});  // not on an OK box
  toolkit_.QueueAnswer({"typed text", true});
  EXPECT_EQ(Message(MsgBoxButtons::YesNo), MsgBoxResult::No);
  EXPECT_EQ(Input(), std::nullopt);
  EXPECT_EQ(Input(), "cancel");
  EXPECT_EQ(Message(MsgBoxButtons::OKCancel), MsgBoxResult::Cancel);
  EXPECT_EQ(Message(MsgBoxButtons::OKOnly), MsgBoxResult::OK);
  EXPECT_EQ(Message(MsgBoxButtons::OKOnly), MsgBoxResult::OK);
  EXPECT_EQ(toolkit_.PendingAnswers(), 0u);
  const std::string out = out_.str();
  for (const char* line : {"answered: No\n", "answered: cancel\n", "answered: \"cancel\"\n",
                           "answered: Cancel\n",
                           "answered: OK (default; the queued Yes is not on this box)\n",
                           "answered: OK (default; the queued answer \"typed text\" is no button)\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
  // The record of the toolkit keeps every box for the plug-ins' tests.
  EXPECT_EQ(toolkit_.Shown().size(), 6u);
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
