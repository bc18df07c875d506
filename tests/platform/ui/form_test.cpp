/*
 * Takes forms through their life against a HeadlessToolkit: named and filled with controls, shown,
 * found among the toolkit's open forms, and unloaded. Show raises Loading and leaves a reference
 * with the toolkit; Unload raises Unloading, whose handler may cancel, and otherwise takes the
 * form off the open list. The fixture's handlers note "load" and "unload" in a shared list, so a
 * test can check that each ran once and in order.
 */
#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/headless_toolkit.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/text_box.h"
#include "tests/platform/ui/test_support.h"

namespace kq::ui {
namespace {

using testing::ExpectRuntimeError;

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentToolkit(toolkit);
    form->SetName("frmMonthSheet");
    auto list = ListBox::Create();
    list->SetName("lstEmpInfo");
    form->AddControl(list);
    auto box = TextBox::Create();
    box->SetName("TxtEmpID");
    form->AddControl(box);
    form->Loading.Connect([this] { events.push_back("load"); });
    // The handler writes its answer through the reference. It reads keep_open at each unload, so a
    // test can change its mind after the form is shown.
    form->Unloading.Connect([this](bool& cancel) {
      events.push_back("unload");
      cancel = keep_open;
    });
  }
  void TearDown() override { SetCurrentToolkit(nullptr); }

  std::shared_ptr<HeadlessToolkit> toolkit = std::make_shared<HeadlessToolkit>();
  Ref<Form> form = Form::Create();
  std::vector<std::string> events;
  bool keep_open = false;
};

TEST_F(FormTest, ControlsAreFoundByNameIgnoringCase) {
  EXPECT_EQ(form->Get<ListBox>("lstEmpInfo").Name(), "lstEmpInfo");
  EXPECT_EQ(&form->Get<ListBox>("LSTEMPINFO"), form->FindControl("lstempinfo"));
  EXPECT_EQ(form->FindControl("nothing"), nullptr);
  ExpectRuntimeError([&] { form->Get<ListBox>("tvwGroup"); }, 730,
                     "Control 'tvwGroup' not found");
  // A name that exists but belongs to another class is a mismatch, error 13, and not the 730 of a
  // missing control.
  ExpectRuntimeError([&] { form->Get<TextBox>("lstEmpInfo"); }, 13, "Type mismatch");
  EXPECT_EQ(form->Controls().size(), 2u);
  EXPECT_EQ(form->Controls()[1]->Parent(), form.get());
}

TEST_F(FormTest, ASecondControlOfTheSameNameIsRefused) {
  auto other = Label::Create();
  // Differs from TxtEmpID only in letter case. Since lookups ignore case, two such controls could
  // not be told apart by name.
  other->SetName("TXTEMPID");
  ExpectRuntimeError([&] { form->AddControl(other); }, 5, "Invalid procedure call or argument");
  EXPECT_EQ(form->Controls().size(), 2u);
}

TEST_F(FormTest, ShowLoadsOnceAndRegistersTheFormWithTheToolkit) {
  EXPECT_FALSE(form->Visible());
  form->Show();
  form->Show();  // already shown: only brought to the front
  EXPECT_EQ(events, std::vector<std::string>{"load"});
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_TRUE(form->Visible());
  ASSERT_EQ(toolkit->OpenForms().size(), 1u);
  EXPECT_EQ(toolkit->FindOpenForm("FRMMONTHSHEET"), form.get());
}

TEST_F(FormTest, BringToFrontPutsTheFormLastInTheOpenList) {
  auto other = Form::Create();
  other->SetName("frmOther");
  form->Show();
  other->Show();
  EXPECT_EQ(toolkit->OpenForms().back().get(), other.get());
  // The open list is kept in stacking order with the frontmost form last, which is also how a
  // lookup chooses between forms of the same name.
  form->BringToFront();
  EXPECT_EQ(toolkit->OpenForms().back().get(), form.get());
  EXPECT_EQ(toolkit->OpenForms().size(), 2u);
  other->Unload();
}

TEST_F(FormTest, UnloadRemovesTheFormFromTheToolkit) {
  form->Show();
  EXPECT_TRUE(form->Unload());
  EXPECT_EQ(events, (std::vector<std::string>{"load", "unload"}));
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(toolkit->OpenForms().empty());
  EXPECT_EQ(toolkit->FindOpenForm("frmMonthSheet"), nullptr);
  EXPECT_TRUE(form->Unload());  // nothing left to unload: no second event
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(FormTest, AnUnloadHandlerCanKeepTheFormOpen) {
  form->Show();
  keep_open = true;
  // A cancelled unload returns false and leaves the form loaded and in the open list.
  EXPECT_FALSE(form->Unload());
  EXPECT_TRUE(form->IsLoaded());
  EXPECT_EQ(toolkit->FindOpenForm("frmMonthSheet"), form.get());
  keep_open = false;
  EXPECT_TRUE(form->Unload());
}

TEST_F(FormTest, AShownFormLivesWhileTheToolkitHoldsIt) {
  // A plug-in may drop its own reference after a modeless Show; the dialog stays open.
  Form* raw = form.get();
  form->Show();
  // Gives up the fixture's reference, so the toolkit's is the one that keeps the form alive. The
  // raw pointer is used only for comparison.
  form = nullptr;
  Form* open = toolkit->FindOpenForm("frmMonthSheet");
  ASSERT_EQ(open, raw);
  EXPECT_EQ(open->Get<ListBox>("lstEmpInfo").ListCount(), 0);
  // The toolkit lets go in the middle of this call, so Unload must hold the form until it has
  // finished. The pointer must not be used after this line.
  EXPECT_TRUE(open->Unload());  // the last reference goes here, safely
  EXPECT_TRUE(toolkit->OpenForms().empty());
}

TEST_F(FormTest, AnUnloadFromTheUnloadHandlerRunsItOnce) {
  // This second Unload arrives while the first is still running its handlers. Raising Unloading
  // again from here would recurse without end, so the nested call must leave the work to the outer
  // one.
  form->Unloading.Connect([this](bool&) { form->Unload(); });
  form->Show();
  EXPECT_TRUE(form->Unload());
  EXPECT_EQ(events, (std::vector<std::string>{"load", "unload"}));
  EXPECT_TRUE(toolkit->OpenForms().empty());
}

TEST_F(FormTest, DialogsOfTheSameNameAreToldApartByTheirOwner) {
  form->SetOwner("monthsheet");
  auto tally = Form::Create();
  tally->SetName("frmMonthSheet");
  tally->SetOwner("tallysheet");
  form->Show();
  tally->Show();
  EXPECT_EQ(toolkit->FindOpenForm("frmMonthSheet"), tally.get()) << "the frontmost";
  EXPECT_EQ(toolkit->FindOpenForm("frmMonthSheet", "monthsheet"), form.get());
  EXPECT_EQ(toolkit->FindOpenForm("frmMonthSheet", "tallysheet"), tally.get());
  EXPECT_EQ(toolkit->FindOpenForm("frmMonthSheet", "other"), nullptr);
  // With tally gone, a search for its owner finds nothing although a form of that name is still
  // open: a given owner is never dropped from the search.
  tally->Unload();
  EXPECT_EQ(toolkit->FindOpenForm("frmMonthSheet", "tallysheet"), nullptr);
}

TEST_F(FormTest, ALoadHandlerThatUnloadsLeavesNothingOpen) {
  auto quitter = Form::Create();
  quitter->SetName("frmQuit");
  // Captured by reference, since a Ref copied into the form's own handler would keep the form
  // alive for good. The unload happens while Show is still under way, so Show must not go on to
  // list the form as open.
  quitter->Loading.Connect([&] { quitter->Unload(); });
  quitter->Show();
  EXPECT_FALSE(quitter->IsLoaded());
  EXPECT_TRUE(toolkit->OpenForms().empty());
}

}  // namespace
}  // namespace kq::ui
