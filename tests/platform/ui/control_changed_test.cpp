// What a front end is told: a change of anything it draws, for controls on a shown form only.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ui/form_layout.h"
#include "platform/ui/headless_toolkit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"

namespace kq::ui {
namespace {

// Keeps the name of each control reported as changed, in order of arrival and with repeats, so a
// test can compare the whole sequence. A form is reported through the same call under its own
// name.
class RecordingToolkit : public HeadlessToolkit {
 public:
  void ControlChanged(Control& control) override { changed.push_back(control.Name()); }
  std::vector<std::string> changed;
};

constexpr const char* kLayout =
    "form frm Caption=\"x\" Width=3000 Height=2000\n"
    "text-box Txt Left=0 Top=0 Width=900 Height=300\n"
    "list-box Lst Left=0 Top=400 Width=900 Height=900 MultiSelect=extended\n"
    "tree-view Tvw Left=1000 Top=400 Width=900 Height=900\n"
    "progress-bar Bar Left=0 Top=1400 Width=900 Height=200 Min=0 Max=10\n"
    "status-bar StatusBar Align=bottom Height=300 Panels=1\n";

TEST(ControlChanged, OnlyShownFormsReportAndEachDrawnChangeDoes) {
  auto toolkit = std::make_shared<RecordingToolkit>();
  SetCurrentToolkit(toolkit);
  Ref<Form> form = BuildForm(kLayout);
  auto& text = form->Get<TextBox>("Txt");
  text.SetText("before");  // not shown yet: nobody draws it
  EXPECT_TRUE(toolkit->changed.empty());

  // The record is not cleared after this call, so the expected list also proves that Show itself
  // reports no control.
  form->Show();
  text.SetText("a");
  text.Type("b");
  form->Get<ListBox>("Lst").AddItem("one");
  // Selecting an entry changes what is drawn just as adding one does, hence the second Lst in the
  // expected list.
  form->Get<ListBox>("Lst").CtrlClickItem(0);
  form->Get<TreeView>("Tvw").AddNode(std::nullopt, Relationship::Last, "Root", "root");
  form->Get<ProgressBar>("Bar").SetValue(5);
  form->Get<StatusBar>("StatusBar").SetPanelText(1, "busy");
  form->Get<StatusBar>("StatusBar").SetPanelText(1, "busy");  // the same text is no change
  form->SetCaption("y");
  EXPECT_EQ(toolkit->changed, (std::vector<std::string>{"Txt", "Txt", "Lst", "Lst", "Tvw", "Bar", "StatusBar", "frm"}));

  form->Unload();
  // Whatever Unload itself reports is dropped here; only the assignment below is under test.
  toolkit->changed.clear();
  // The reference is still valid because the local Ref keeps the unloaded form, and with it the
  // text box, alive.
  text.SetText("after");
  EXPECT_TRUE(toolkit->changed.empty());
  // The current toolkit is shared by the whole process, so it is put back for tests that run
  // later.
  SetCurrentToolkit(nullptr);
}

}  // namespace
}  // namespace kq::ui
