/*
 * Feeds layout text to the layout code and checks the outcome: BuildForm must return a form whose
 * controls carry the settings, ParseLayout must return items with their line, kind, name and
 * settings, and faulty text must raise a LayoutError that names the line and the fault. A layout
 * is read line by line: the form comes first, then one control per line with KEY=VALUE settings,
 * while blank lines and # comments are skipped but still counted.
 */
#include "platform/ui/form_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/combo_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/date_picker.h"
#include "platform/ui/form.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/spin_control.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/text_box.h"
#include "platform/ui/tree_view.h"

namespace kq::ui {
namespace {

// Tree names the image list Images one line before that list is declared, so links between
// controls can only be resolved once all lines are read. Quoted values may hold spaces and escaped
// quotes; bare values end at a space.
const char* kSmallLayout = R"(# a comment
form frmTest Caption="A \"quoted\" caption" Width=3000 Height=2000 Border=fixed-single MaxButton=no MinButton=no StartUp=center-owner Font=Arial FontSize=9

  label Lbl Left=10 Top=20 Width=30 Height=40 Caption="年份：" Tag=1000 ForeColor=#0000FF Alignment=right
text-box Txt Text=1949 Locked=yes MaxLength=15 Border=no
spin Spin Buddy=Txt Min=2000 Max=2050 Increment=2 Value=2010
tree-view Tree ImageList=Images
image-list Images ImageWidth=16 ImageHeight=16 Images=root,node
list-box List MultiSelect=extended
combo-box Combo Style=dropdown-list
date-picker Picker Value=2021-03-15
progress-bar Progress Visible=no Min=0 Max=50
status-bar Status Align=bottom Height=345 Panels=2
button Cmd Caption="退出" Enabled=no
)";

TEST(FormLayout, EverySettingReachesItsControl) {
  Ref<Form> form = BuildForm(kSmallLayout);
  EXPECT_EQ(form->Name(), "frmTest");
  EXPECT_EQ(form->Caption(), "A \"quoted\" caption");
  EXPECT_EQ(form->Width(), 3000);
  EXPECT_EQ(form->Height(), 2000);
  EXPECT_EQ(form->borderStyle(), BorderStyle::FixedSingle);
  EXPECT_FALSE(form->MaxButton());
  EXPECT_FALSE(form->MinButton());
  EXPECT_EQ(form->startUpPosition(), StartUpPosition::CenterOwner);
  // Building neither loads nor shows the form, so a caller can still connect its Loading handlers
  // before Show.
  EXPECT_FALSE(form->IsLoaded());
  EXPECT_FALSE(form->Visible());

  auto& label = form->Get<Label>("Lbl");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::array{label.Left(), label.Top(), label.Width(), label.Height()}),
            (std::array{10, 20, 30, 40}));
  EXPECT_EQ(label.Caption(), "年份：");
  EXPECT_EQ(label.Tag(), "1000");
  // The digits are read as red, green, blue; taken in the opposite order, #0000FF would come out
  // as red.
  EXPECT_EQ(label.ForeColor(), kBlue);
  EXPECT_EQ(label.alignment(), Alignment::Right);

  auto& text = form->Get<TextBox>("Txt");
  EXPECT_EQ(text.Text(), "1949");
  EXPECT_TRUE(text.Locked());
  EXPECT_EQ(text.MaxLength(), 15);
  EXPECT_FALSE(text.HasBorder());

  auto& spin = form->Get<SpinControl>("Spin");
  // Addresses are compared, so the buddy has to be the very text box of this form.
  EXPECT_EQ(spin.Buddy(), &text);
  EXPECT_EQ(spin.Min(), 2000);
  EXPECT_EQ(spin.Max(), 2050);
  EXPECT_EQ(spin.Increment(), 2);
  EXPECT_EQ(spin.Value(), 2010);
  EXPECT_EQ(text.Text(), "1949") << "a design value does not overwrite the buddy's text";
  // The step starts from the spin's own value and not from the buddy's text: 2010 plus the
  // increment 2 gives 2012, although the box still showed 1949.
  spin.Up();
  EXPECT_EQ(text.Text(), "2012");

  EXPECT_EQ(form->Get<TreeView>("Tree").Images(), &form->Get<ImageList>("Images"));
  EXPECT_EQ(form->Get<ImageList>("Images").ImageKeys(), (std::vector<std::string>{"root", "node"}));
  // The layout does not set Visible for Images; an image list is invisible from the start, whereas
  // Progress is hidden by its Visible=no.
  EXPECT_FALSE(form->Get<ImageList>("Images").Visible());
  EXPECT_EQ(form->Get<ListBox>("List").multiSelect(), MultiSelect::Extended);
  EXPECT_EQ(form->Get<ComboBox>("Combo").style(), ComboStyle::DropDownList);
  EXPECT_EQ(form->Get<DatePicker>("Picker").Value(), Date::FromYmd(2021, 3, 15));
  EXPECT_FALSE(form->Get<ProgressBar>("Progress").Visible());
  EXPECT_EQ(form->Get<ProgressBar>("Progress").Max(), 50);

  auto& status = form->Get<StatusBar>("Status");
  EXPECT_EQ(status.PanelCount(), 2);
  // Docking takes the place from the form and only the height from the layout: the left edge is 0,
  // the width is the form's 3000, and the top is 2000 - 345 = 1655.
  EXPECT_EQ((std::array{status.Left(), status.Top(), status.Width(), status.Height()}),
            (std::array{0, 2000 - 345, 3000, 345}));
  EXPECT_FALSE(form->Get<CommandButton>("Cmd").Enabled());
  // The image list counts as a control although nothing of it is drawn; the form itself does not
  // count.
  EXPECT_EQ(form->Controls().size(), 11u);
}

TEST(FormLayout, ParseKeepsLinesKindsAndSettings) {
  auto items = ParseLayout("\n# x\nform f A=1\r\n\tlabel l Caption=\"a b\"  Tag=7\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].line, 3);
  EXPECT_EQ(items[0].kind, "form");
  EXPECT_EQ(items[0].settings.at("A"), "1");
  EXPECT_EQ(items[1].line, 4);
  EXPECT_EQ(items[1].name, "l");
  EXPECT_EQ(items[1].settings.at("Caption"), "a b");
  EXPECT_EQ(items[1].settings.at("Tag"), "7");
}

// Some faults show while a line is read, such as an unclosed quote. Others need the rest of the
// layout, such as a Buddy that exists but is a label, or come from the control's own check: Min=12
// with Max=1 is refused by the spin, and its "Invalid property value" is passed on behind the line
// and the setting names. Min and Max are named together because the fault lies in the pair.
TEST(FormLayout, BadLayoutsAreRefusedWithTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "layout line 1: a layout starts with its form"},
      {"label l\n", "layout line 1: a layout starts with its form"},
      {"form f\nform g\n", "layout line 2: a layout holds one form"},
      {"form f\nwidget w\n", "layout line 2: unknown kind 'widget'"},
      {"form f\nlabel l Colour=red\n", "layout line 2: unknown setting 'Colour' for a label"},
      {"form f\nlabel l Left=ten\n", "layout line 2: Left must be a whole number, not 'ten'"},
      {"form f\nlabel l Left=\n", "layout line 2: Left must be a whole number, not ''"},
      {"form f\nlabel l Width=-5\n", "layout line 2: a width or height below 0"},
      {"form f\nlabel l Visible=true\n", "layout line 2: Visible must be yes or no, not 'true'"},
      {"form f\nlabel l ForeColor=blue\n",
       "layout line 2: ForeColor must be a colour #RRGGBB, not 'blue'"},
      {"form f\nlabel l Alignment=middle\n",
       "layout line 2: Alignment must be one of left, right, center, not 'middle'"},
      {"form f\nlabel l Caption=\"open\n", "layout line 2: a quoted value is not closed"},
      {"form f\nlabel l Caption=\"a\\nb\"\n",
       "layout line 2: a backslash in quotes must be followed by \" or \\"},
      {"form f\nlabel l Tag=1 Tag=2\n", "layout line 2: setting 'Tag' given twice"},
      {"form f\nlabel\n", "layout line 2: an item needs a kind and a name"},
      {"form f\nlabel Tag=1\n", "layout line 2: an item needs a name before its settings"},
      {"form f\nlabel l Tag\n", "layout line 2: expected KEY=VALUE, not 'Tag'"},
      {"form f\nlabel a\n\nlabel A\n", "layout line 4: a second control named A"},
      {"form f\nspin s Buddy=t\n", "layout line 2: Buddy 't' is not a text box of this layout"},
      {"form f\nlabel t\nspin s Buddy=t\n",
       "layout line 3: Buddy 't' is not a text box of this layout"},
      {"form f\nspin s Min=12 Max=1\n", "layout line 2: Min and Max: Invalid property value"},
      {"form f\nspin s Min=1 Max=12 Value=13\n", "layout line 2: Value: Invalid property value"},
      {"form f\ntree-view t ImageList=i\n",
       "layout line 2: ImageList 'i' is not an image list of this layout"},
      {"form f\ndate-picker d Value=15.3.2021\n",
       "layout line 2: Value must be a date YYYY-MM-DD, not '15.3.2021'"},
      {"form f\nstatus-bar s Align=bottom\n", "layout line 2: a docked status bar needs a Height"},
      {"form f\nprogress-bar p Min=5 Max=5\n", "layout line 2: Min and Max: Invalid property value"},
      {"form f Border=thick\n",
       "layout line 1: Border must be one of none, fixed-single, sizable, fixed-dialog, not "
       "'thick'"},
  };
  for (const auto& c : cases) {
    try {
      BuildForm(c.text);
      // Reached only when BuildForm returns. Without it, a bad layout that is accepted would pass
      // unnoticed, since the comparison below runs only after a throw.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const LayoutError& e) {
      // Made a std::string so that the characters are compared; two plain char pointers would be
      // compared by address.
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

}  // namespace
}  // namespace kq::ui
