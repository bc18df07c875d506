/*
 * Builds the two dialogs from their layouts and checks the resulting windows and controls against
 * expected values. Each test gets the layout from DialogLayout, turns it into a form with
 * ui::BuildForm and reads the form back; forms are built anew per test, so a change made to one
 * does not reach another test. The place tables describe complete dialogs: ExpectPlaces fails for
 * a missing control as well as for one that is not listed. Control tags are string table numbers,
 * which ties the layouts to LoadResString.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "platform/ui/combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"
#include "resources/string_table.h"

namespace kq::resources {
namespace {

using ui::ControlKind;

// One expected control. The name must match in letter case too, and an image list is entered with
// zeros for its place.
struct Place {
  const char* name;
  ControlKind kind;
  int left, top, width, height;
};

// Every control of each dialog with its place in twips.
const Place kMonthSheet[] = {
    {"Lbl_Year", ControlKind::Label, 165, 270, 540, 180},
    {"TxtYear", ControlKind::TextBox, 675, 225, 465, 330},
    {"UDYear", ControlKind::SpinControl, 1140, 225, 240, 330},
    {"Label3", ControlKind::Label, 1395, 270, 540, 180},
    {"TxtMonth", ControlKind::TextBox, 1920, 225, 285, 330},
    {"UDMonth", ControlKind::SpinControl, 2205, 225, 240, 330},
    {"Label5", ControlKind::Label, 2580, 300, 540, 180},
    {"dtpBeginDate", ControlKind::DatePicker, 3195, 270, 1350, 300},
    {"Label6", ControlKind::Label, 4605, 300, 210, 225},
    {"dtpEndDate", ControlKind::DatePicker, 4800, 270, 1380, 300},
    {"tvwGroup", ControlKind::TreeView, 45, 720, 3000, 3900},
    {"lstEmpInfo", ControlKind::ListBox, 3045, 720, 2910, 3885},
    {"Label1", ControlKind::Label, 0, 4830, 540, 225},
    {"TxtEmpID", ControlKind::TextBox, 600, 4830, 975, 270},
    {"Label2", ControlKind::Label, 1800, 4830, 540, 225},
    {"TxtEmployee", ControlKind::TextBox, 2400, 4830, 1095, 270},
    {"CmdConfirm", ControlKind::CommandButton, 3750, 4778, 990, 375},
    {"cmdClose", ControlKind::CommandButton, 4980, 4778, 990, 375},
    {"ProgressBar", ControlKind::ProgressBar, -105, 5400, 6450, 225},
    {"StatusBar", ControlKind::StatusBar, 0, 5670 - 345, 6240, 345},
    {"ImageList_tvw", ControlKind::ImageList, 0, 0, 0, 0},
};

// Some names recur from the month sheet with another role: Label5 captions the date there and the
// title here. The status bar's top is the form's height less the bar's own, 6210 - 345 = 5865, so
// a new form height must be entered here as well as in WindowSettings.
const Place kTallySheet[] = {
    {"Lbl_Year", ControlKind::Label, 165, 270, 540, 180},
    {"TxtYear", ControlKind::TextBox, 675, 225, 465, 330},
    {"UDYear", ControlKind::SpinControl, 1140, 225, 240, 330},
    {"Label3", ControlKind::Label, 1395, 270, 540, 180},
    {"TxtMonth", ControlKind::TextBox, 1920, 225, 285, 330},
    {"UDMonth", ControlKind::SpinControl, 2205, 225, 240, 330},
    {"lblWageType", ControlKind::Label, 3450, 300, 900, 225},
    {"CmbWageType", ControlKind::ComboBox, 4350, 240, 1155, 345},
    {"Label5", ControlKind::Label, 240, 713, 540, 225},
    {"TextTitle", ControlKind::TextBox, 810, 660, 5445, 345},
    {"tvwGroup", ControlKind::TreeView, 195, 1080, 3000, 3900},
    {"lstEmpInfo", ControlKind::ListBox, 3195, 1080, 3150, 3885},
    {"Label1", ControlKind::Label, 150, 5370, 540, 225},
    {"TxtEmpID", ControlKind::TextBox, 630, 5310, 975, 330},
    {"Label4", ControlKind::Label, 1800, 5370, 540, 225},
    {"TxtEmployee", ControlKind::TextBox, 2310, 5340, 1095, 330},
    {"CmdConfirm", ControlKind::CommandButton, 3870, 5318, 990, 375},
    {"cmdClose", ControlKind::CommandButton, 5130, 5318, 990, 375},
    {"ProgressBar", ControlKind::ProgressBar, -75, 5850, 6570, 345},
    {"StatusBar", ControlKind::StatusBar, 0, 6210 - 345, 6840, 345},
    {"ImageList_tvw", ControlKind::ImageList, 0, 0, 0, 0},
};

// N is deduced from the array, so a row added to a table is checked without further change.
// Finding each listed name covers one direction; comparing the sets of names covers the other.
template <size_t N>
void ExpectPlaces(const ui::Form& form, const Place (&places)[N]) {
  std::set<std::string> expected;
  for (const auto& p : places) {
    expected.insert(p.name);
    ui::Control* c = form.FindControl(p.name);
    // Ends this function at the first missing control, since the lines below use the pointer;
    // later rows and the set comparison are then not reached.
    ASSERT_NE(c, nullptr) << p.name;
    EXPECT_EQ(c->Name(), p.name) << "letter case of the name";
    EXPECT_EQ(c->kind(), p.kind) << p.name;
    EXPECT_EQ(c->Left(), p.left) << p.name;
    EXPECT_EQ(c->Top(), p.top) << p.name;
    EXPECT_EQ(c->Width(), p.width) << p.name;
    EXPECT_EQ(c->Height(), p.height) << p.name;
  }
  // Sets make the comparison independent of the order of controls in the layout.
  std::set<std::string> actual;
  for (const auto& c : form.Controls()) actual.insert(c->Name());
  EXPECT_EQ(actual, expected) << "no control more or less";
}

TEST(DialogLayout, MonthSheetHasEveryControlInItsPlace) {
  auto form = ui::BuildForm(DialogLayout(Deliverable::MonthSheet));
  ExpectPlaces(*form, kMonthSheet);
}

TEST(DialogLayout, TallySheetHasEveryControlInItsPlace) {
  auto form = ui::BuildForm(DialogLayout(Deliverable::TallySheet));
  ExpectPlaces(*form, kTallySheet);
}

TEST(DialogLayout, WindowSettings) {
  auto month = ui::BuildForm(DialogLayout(Deliverable::MonthSheet));
  auto tally = ui::BuildForm(DialogLayout(Deliverable::TallySheet));
  EXPECT_EQ(month->Name(), "frmMonthSheet");
  // The same name as the month sheet's form, so code telling the two dialogs apart cannot go by
  // the name; the owner differs.
  EXPECT_EQ(tally->Name(), "frmMonthSheet");
  EXPECT_EQ(month->Caption(), "考勤月报表");
  EXPECT_EQ(tally->Caption(), "汇总报表");
  EXPECT_EQ(month->Width(), 6240);
  EXPECT_EQ(month->Height(), 5670);
  EXPECT_EQ(tally->Width(), 6840);
  EXPECT_EQ(tally->Height(), 6210);
  for (auto* f : {month.get(), tally.get()}) {
    EXPECT_EQ(f->borderStyle(), ui::BorderStyle::FixedSingle);
    EXPECT_FALSE(f->MaxButton());
    EXPECT_EQ(f->startUpPosition(), ui::StartUpPosition::CenterOwner);
    EXPECT_EQ(f->FontName(), "Arial");
    EXPECT_EQ(f->FontSize(), 9);
    EXPECT_FALSE(f->Icon().empty());
  }
  EXPECT_EQ(month->Owner(), "monthsheet");
  EXPECT_EQ(tally->Owner(), "tallysheet");
  EXPECT_TRUE(month->MinButton());
  EXPECT_FALSE(tally->MinButton());
}

TEST(DialogLayout, CaptionsTagsAndColours) {
  // Colour and caption depend on the deliverable: the year label is blue on the month sheet and
  // black on the tally sheet. The captions are those of the layout, not of the string table:
  // number 1000 of the month sheet is 年份 there, without the colon expected here.
  struct Case {
    Deliverable deliverable;
    const char* name;
    const char* caption;
    const char* tag;
    ui::Color color;
  } cases[] = {
      {Deliverable::MonthSheet, "Lbl_Year", "年份：", "1000", ui::kBlue},
      {Deliverable::MonthSheet, "Label3", "月份：", "1001", ui::kBlue},
      {Deliverable::MonthSheet, "Label5", "日期：", "1004", ui::kBlack},
      {Deliverable::MonthSheet, "Label6", "--", "1005", ui::kBlack},
      {Deliverable::MonthSheet, "Label1", "工号：", "1002", ui::kBlue},
      {Deliverable::MonthSheet, "Label2", "姓名：", "1003", ui::kBlue},
      {Deliverable::MonthSheet, "CmdConfirm", "确定", "1006", ui::kBlack},
      {Deliverable::MonthSheet, "cmdClose", "退出", "1007", ui::kBlack},
      {Deliverable::TallySheet, "Lbl_Year", "年份：", "1000", ui::kBlack},
      {Deliverable::TallySheet, "Label3", "月份：", "1001", ui::kBlack},
      {Deliverable::TallySheet, "Label1", "工号：", "1002", ui::kBlack},
      {Deliverable::TallySheet, "Label4", "姓名：", "1003", ui::kBlack},
      {Deliverable::TallySheet, "Label5", "标题：", "1004", ui::kBlack},
      {Deliverable::TallySheet, "CmdConfirm", "确定", "1006", ui::kBlack},
      {Deliverable::TallySheet, "cmdClose", "退出", "1007", ui::kBlack},
  };
  for (const auto& c : cases) {
    // The form must stay alive while control, a reference into it, is read.
    auto form = ui::BuildForm(DialogLayout(c.deliverable));
    const ui::Control& control = form->Get<ui::Control>(c.name);
    EXPECT_EQ(control.Caption(), c.caption) << c.name;
    EXPECT_EQ(control.Tag(), c.tag) << c.name;
    EXPECT_EQ(control.ForeColor(), c.color) << c.name;
  }
}

TEST(DialogLayout, EveryTagNamesATextOfItsDeliverable) {
  for (Deliverable d : {Deliverable::MonthSheet, Deliverable::TallySheet}) {
    auto form = ui::BuildForm(DialogLayout(d));
    for (const auto& c : form->Controls()) {
      // Controls without a tag have no text to look up, and std::stoi would throw on the empty
      // string.
      if (c->Tag().empty()) continue;
      // The conversion is inside the macro, so a tag that does not start with a number fails here
      // just like a number missing from the deliverable's table.
      EXPECT_NO_THROW(LoadResString(d, Edition::Simplified, std::stoi(c->Tag()))) << c->Name();
    }
  }
}

TEST(DialogLayout, SettingsOfTheBoxesListsAndSpins) {
  for (Deliverable d : {Deliverable::MonthSheet, Deliverable::TallySheet}) {
    auto form = ui::BuildForm(DialogLayout(d));
    auto& year = form->Get<ui::TextBox>("TxtYear");
    auto& month = form->Get<ui::TextBox>("TxtMonth");
    EXPECT_TRUE(year.Locked());
    EXPECT_TRUE(month.Locked());
    EXPECT_EQ(year.alignment(), ui::Alignment::Right);
    EXPECT_EQ(month.alignment(), ui::Alignment::Right);
    // 1949 lies below the year spin's minimum of 2000, so building the form must leave the text as
    // it is and not pull it into the range.
    EXPECT_EQ(year.Text(), "1949");
    EXPECT_EQ(month.Text(), "12");

    auto& ud_year = form->Get<ui::SpinControl>("UDYear");
    auto& ud_month = form->Get<ui::SpinControl>("UDMonth");
    // Compares addresses: the buddy must be this form's own text box, not just one with the same
    // name.
    EXPECT_EQ(ud_year.Buddy(), &year);
    EXPECT_EQ(ud_month.Buddy(), &month);
    // The extra parentheses keep the macro from taking the commas between the braces as argument
    // separators.
    EXPECT_EQ((std::array{ud_year.Min(), ud_year.Max(), ud_year.Increment()}),
              (std::array{2000, 2050, 1}));
    EXPECT_EQ((std::array{ud_month.Min(), ud_month.Max(), ud_month.Increment()}),
              (std::array{1, 12, 1}));
    // Comes after the check of the initial 12, because setting the spin rewrites its buddy's text:
    // 3 gives "3", with no leading zero.
    ud_month.SetValue(3);
    EXPECT_EQ(month.Text(), "3");

    EXPECT_EQ(form->Get<ui::TextBox>("TxtEmpID").MaxLength(), 15);
    EXPECT_EQ(form->Get<ui::TextBox>("TxtEmployee").MaxLength(), 20);
    EXPECT_EQ(form->Get<ui::ListBox>("lstEmpInfo").multiSelect(), ui::MultiSelect::Extended);
    EXPECT_FALSE(form->Get<ui::ProgressBar>("ProgressBar").Visible());
    EXPECT_EQ(form->Get<ui::StatusBar>("StatusBar").PanelCount(), 1);
    auto& images = form->Get<ui::ImageList>("ImageList_tvw");
    EXPECT_EQ(form->Get<ui::TreeView>("tvwGroup").Images(), &images);
    EXPECT_EQ(images.ImageWidth(), 16);
    EXPECT_EQ(images.ImageHeight(), 16);
    EXPECT_GE(images.Count(), 2) << "the root's image and the other nodes' image";
  }
  // These controls exist only in the tally sheet's layout, so they are checked outside the loop
  // over both.
  auto tally = ui::BuildForm(DialogLayout(Deliverable::TallySheet));
  EXPECT_EQ(tally->Get<ui::TextBox>("TextTitle").MaxLength(), 15);
  EXPECT_FALSE(tally->Get<ui::TextBox>("TextTitle").HasBorder());
  EXPECT_EQ(tally->Get<ui::ComboBox>("CmbWageType").style(), ui::ComboStyle::DropDownList);
  EXPECT_EQ(tally->Get<ui::Label>("lblWageType").alignment(), ui::Alignment::Right);
}

}  // namespace
}  // namespace kq::resources
