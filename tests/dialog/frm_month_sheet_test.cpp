// The dialog's load, initialisation, period controls, settings file and close.
#include "dialog/frm_month_sheet.h"

#include <regex>

#include "module/module_folder.h"
#include "tests/dialog/dialog_fixture.h"

namespace kq::testing {
namespace {

using common::Flavour;
using Settings = std::map<std::string, std::string>;

// The values are texts, as the settings file holds them. Comparing whole maps also fails on an
// extra key, so a section that holds a Title needs it added to the expected map.
Settings Range(const char* bf, const char* ef, const char* bv, const char* ev) {
  return {{"BeginDateFlag", bf}, {"EndDateFlag", ef}, {"BeginDateValue", bv}, {"EndDateValue", ev}};
}

class MonthsheetDialog : public DialogTest {
 protected:
  void SetUp() override { SetUpFor(Flavour::Monthsheet); }
};

// The two flavours differ in how they treat trouble while opening: monthsheet skips a failing step
// and goes on, while tallysheet shows a box and, for a bad year or setting, stops there.
class TallysheetDialog : public DialogTest {
 protected:
  void SetUp() override { SetUpFor(Flavour::Tallysheet); }
};

TEST_F(MonthsheetDialog, WithoutSettingsOpensOnTheWholeCurrentMonthAndWritesItBack) {
  Show("AttenResult");
  EXPECT_EQ(Text("TxtYear"), "2024");
  EXPECT_EQ(Text("TxtMonth"), "1");
  EXPECT_EQ(Begin(), "2024-01-01");
  EXPECT_EQ(End(), "2024-01-31");
  Close();
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
  // Monthsheet derives these values from the pickers at closing, hence end day 31 for January.
  EXPECT_EQ(Written(kMonthSection), Range("0", "0", "1", "31"));
  EXPECT_EQ(host->ini_writes,
            (std::vector<std::string>{"考勤月报表/BeginDateFlag=0", "考勤月报表/EndDateFlag=0",
                                      "考勤月报表/BeginDateValue=1", "考勤月报表/EndDateValue=31"}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(MonthsheetDialog, RangeFromTheSettingsOfThePreviousMonth) {
  SetRange(kMonthSection, "-1", "0", "26", "25");
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_EQ(Begin(), "2021-02-26");
  EXPECT_EQ(End(), "2021-03-25");
  // Emptied so that whatever is found after closing must have been written by the close.
  host->ini.clear();
  Close();
  EXPECT_EQ(Written(kMonthSection), Range("-1", "0", "26", "25"));
}

// The begin runs over into March because 1 February plus 30 days is 3 March, but the end is held
// at the month's last day. The dialog shows this reversed range as it is.
TEST_F(MonthsheetDialog, BeginDayBeyondFebruaryRunsIntoMarch) {
  SetRange(kMonthSection, "0", "0", "31", "30");
  Show("AttenResult", Date::FromYmd(2021, 2, 1));
  EXPECT_EQ(Begin(), "2021-03-03");
  EXPECT_EQ(End(), "2021-02-28");
}

// What is stored is a month offset and a day for each end, not the dates themselves, so the same
// settings can be applied to another month.
TEST_F(MonthsheetDialog, RangeSetByHandIsRememberedAsItsShape) {
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  Get<ui::DatePicker>("dtpBeginDate").SetValue(Date::FromYmd(2021, 3, 1));
  Get<ui::DatePicker>("dtpEndDate").SetValue(Date::FromYmd(2021, 3, 30));
  Close();
  EXPECT_EQ(Written(kMonthSection), Range("0", "0", "1", "30"));
  // Begin day 1 makes the end the month's last day on the next opening.
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_EQ(Begin(), "2021-03-01");
  EXPECT_EQ(End(), "2021-03-31");
}

// A reference date after the first of its month opens on its month: the range is formed
// from the month's first day, as the month boxes and the closing dialog form it, so that
// opening and closing never moves the stored range.
TEST_F(MonthsheetDialog, PeriodDateInMidMonthFormsTheFirstRangeThenTheSpinsTakeOver) {
  Show("AttenResult", Date::FromYmdHms(2021, 3, 15, 14, 0, 0));
  EXPECT_EQ(Text("TxtYear"), "2021");
  EXPECT_EQ(Text("TxtMonth"), "3");
  EXPECT_EQ(Begin(), "2021-03-01");
  EXPECT_EQ(End(), "2021-03-31");
  // Changing the month forms the range anew from the stored settings, so going to April and back
  // to March gives the first range again.
  Get<ui::SpinControl>("UDMonth").SetValue(4);
  EXPECT_EQ(Begin(), "2021-04-01");
  EXPECT_EQ(End(), "2021-04-30");
  Get<ui::SpinControl>("UDMonth").SetValue(3);
  EXPECT_EQ(Begin(), "2021-03-01");
  EXPECT_EQ(End(), "2021-03-31");
  Get<ui::SpinControl>("UDYear").SetValue(2024);
  Get<ui::SpinControl>("UDMonth").SetValue(2);
  // The end day follows the length of the newly chosen month, here 29 in a leap year.
  EXPECT_EQ(End(), "2024-02-29");
}

// Dialogs opened and closed one after another on a mid-month reference date, the range
// changed by hand in the first: every later dialog shows the same range, begin before end.
TEST_F(MonthsheetDialog, OpeningAndClosingOnAMidMonthDateKeepsTheStoredRange) {
  // The first close stores offsets 0 and 0 with days 5 and 20. If the range were formed from the
  // 15th instead of the 1st, each reopening would shift it further.
  Show("AttenResult", Date::FromYmd(2024, 1, 15));
  Get<ui::DatePicker>("dtpBeginDate").SetValue(Date::FromYmd(2024, 1, 5));
  Get<ui::DatePicker>("dtpEndDate").SetValue(Date::FromYmd(2024, 1, 20));
  Close();
  for (int again = 0; again < 3; ++again) {
    SCOPED_TRACE(again);
    Show("AttenResult", Date::FromYmd(2024, 1, 15));
    EXPECT_EQ(Begin(), "2024-01-05");
    EXPECT_EQ(End(), "2024-01-20");
    Close();
  }
}

// The year box cannot take 1999, but the range is formed from the period date and not from the
// boxes, so it is still right.
TEST_F(MonthsheetDialog, YearOutsideTheSpinRangeIsSkippedSilently) {
  Show("AttenResult", Date::FromYmd(1999, 5, 10));
  EXPECT_EQ(Text("TxtYear"), "1949");  // the design text stays
  EXPECT_EQ(Text("TxtMonth"), "5");
  EXPECT_EQ(Begin(), "1999-05-01");  // the range follows the period date's month
  EXPECT_EQ(End(), "1999-05-31");
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(host->language_calls.size(), 1u);  // later steps still ran
  EXPECT_EQ(host->tree_users.size(), 1u);
}

TEST_F(MonthsheetDialog, SettingThatIsNoNumberKeepsItsPreviousValue) {
  // The second value is the end month offset; the other three are valid and must be taken over.
  SetRange(kMonthSection, "-1", "zwei", "26", "25");
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_EQ(common::RangeSettingsOfModule(),
            (common::RangeSettings{Int16(-1), Int16(0), Int16(26), Int16(25)}));
  EXPECT_EQ(Begin(), "2021-02-26");
  EXPECT_EQ(End(), "2021-03-25");
  EXPECT_TRUE(boxes.Boxes().empty());
  // An end in April is one month after March, so the close leaves an end offset of 1 in the
  // module's settings, which outlive the dialog.
  Get<ui::DatePicker>("dtpEndDate").SetValue(Date::FromYmd(2021, 4, 20));
  Close();
  // The next dialog: the bad text keeps the value the previous close left (1), not 0.
  SetRange(kMonthSection, "-1", "zwei", "26", "25");
  // The bad text had to be stored again above, because the close replaced it with a number.
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_EQ(common::RangeSettingsOfModule().EndDateFlag.value(), 1);
  // The kept offset 1 and the stored day 25 give 25 April.
  EXPECT_EQ(End(), "2021-04-25");
}

TEST_F(MonthsheetDialog, SettingOutside16BitsKeepsItsPreviousValue) {
  // 40000 is above 32767, the largest 16-bit value. It is treated like a text that is no number,
  // and the other three settings still apply.
  SetRange(kMonthSection, "40000", "0", "2", "20");
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_EQ(common::RangeSettingsOfModule().BeginDateFlag.value(), 0);
  EXPECT_EQ(Begin(), "2021-03-02");
  EXPECT_EQ(End(), "2021-03-20");
}

// A settings file can hold month distances that leave the calendar. Initialisation skips the
// range silently; a later spin must not let the failure escape the change event (which would
// bring the host down) but shows it, keeping the pickers as they were.
TEST_F(MonthsheetDialog, RangeBeyondTheCalendarOnASpinIsShownNotThrown) {
  // 30000 months are 2500 years, which takes March 2021 far below the earliest year, 100.
  SetRange(kMonthSection, "-30000", "0", "1", "30");
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_TRUE(boxes.Boxes().empty());
  const std::string begin = Begin(), end = End();
  EXPECT_NO_THROW(Get<ui::SpinControl>("UDMonth").SetValue(4));
  // The month text has already changed when the range fails, so it shows 4 while the pickers keep
  // their old dates.
  EXPECT_EQ(Text("TxtMonth"), "4");
  EXPECT_EQ(boxes.Boxes(),
            (std::vector<std::string>{"提示信息|5:Date out of range (years 100 to 9999)|0"}));
  EXPECT_EQ(Begin(), begin);
  EXPECT_EQ(End(), end);
}

TEST_F(MonthsheetDialog, FailingStepsAreSkippedWithoutABox) {
  // Two independent failures in one opening. The second names a single key, so reading the other
  // three settings still succeeds.
  host->failing = {"InitMainTree", "GetIniString:BeginDateValue"};
  SetRange(kMonthSection, "0", "0", "5", "20");
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Get<ui::TreeView>("tvwGroup").Count(), 0);
  // BeginDateValue keeps 0 from the load; the others were read.
  EXPECT_EQ(common::RangeSettingsOfModule(),
            (common::RangeSettings{Int16(0), Int16(0), Int16(0), Int16(20)}));
  // The language is loaded although the tree failed, which shows that a failing step does not end
  // the initialisation.
  ASSERT_EQ(host->language_calls.size(), 1u);
  EXPECT_EQ(host->language_calls[0].name, "monthsheet");
}

// Opening tolerates the missing component in silence. The failure appears as error 91 when a click
// needs the object that was never created.
TEST_F(MonthsheetDialog, MissingAccessComponentShowsOnlyWhenTheUserClicks) {
  host->uncreatable = {"hub_access.auth"};
  Show("AttenResult");
  EXPECT_TRUE(boxes.Boxes().empty());
  // Added by hand to give the user a node to click.
  Get<ui::TreeView>("tvwGroup").AddNode(std::nullopt, ui::Relationship::Last, "Root", "组织");
  Get<ui::TreeView>("tvwGroup").ClickNode("Root");
  EXPECT_EQ(boxes.Boxes(),
            (std::vector<std::string>{"提示信息|91,Object variable or With block variable not set|64"}));
}

TEST_F(MonthsheetDialog, LoadsLocalisationAndDateQuote) {
  Show("AttenResult", std::nullopt, 3);
  ASSERT_EQ(host->language_calls.size(), 1u);
  EXPECT_EQ(host->language_calls[0].name, "monthsheet");
  EXPECT_EQ(host->language_calls[0].language_type, 3);
  // The host is told both the flavour's name and the form's name, along with the language type
  // passed to ShowA.
  EXPECT_EQ(host->language_calls[0].form_name, "frmMonthSheet");
  EXPECT_TRUE(common::Context().Language);
  EXPECT_EQ(common::Context().DateQuote, "'");
  EXPECT_EQ(host->tree_users, std::vector<std::string>{"admin"});
}

// The host may put a different connection into the argument it was handed. The context has to
// adopt that one, or later queries would run on the old connection.
TEST_F(MonthsheetDialog, KeepsTheConnectionTheHostLeavesInItsArgument) {
  Ref<ado::Connection> other = OpenHostDatabase(db_path);
  host->connection_left_by_tree = other;
  Show("AttenResult");
  EXPECT_EQ(common::Context().Connection, other);
  EXPECT_EQ(common::Context().User, "admin");
}

TEST_F(MonthsheetDialog, SettingsFileLiesBesideTheModuleFolder) {
  Show("AttenResult");
  Close();
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(host->ini_paths.empty());
  for (const std::string& p : host->ini_paths)
    EXPECT_EQ(p, common::ModuleFolder() + "/../system/public.sys");
  // The path must be built with forward slashes.
  EXPECT_EQ(host->ini_paths.front().find('\\'), std::string::npos);
}

// The section name follows the edition, so the two editions keep separate ranges.
TEST_F(MonthsheetDialog, TraditionalEditionUsesItsOwnSection) {
  ui::SetEdition(ui::Edition::Traditional);
  SetRange("考勤月報表", "-1", "0", "26", "25");
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  EXPECT_EQ(Begin(), "2021-02-26");
  Close();
  EXPECT_EQ(Written("考勤月報表"), Range("-1", "0", "26", "25"));
  // Counts the section instead of calling Written, which would create it.
  EXPECT_EQ(host->ini.count(kMonthSection), 0u);
}

// A second call replaces the shared context but leaves the controls alone. The date of July 2022
// has no effect on the boxes, and the end picked by hand stays.
TEST_F(MonthsheetDialog, SecondShowABringsTheSameDialogForwardWithoutLoading) {
  Show("AttenResult", Date::FromYmd(2021, 3, 1));
  common::FrmMonthSheet* first = &Dialog();
  Get<ui::DatePicker>("dtpEndDate").SetValue(Date::FromYmd(2021, 3, 10));
  // Filled in by hand because Show sends a fixed user name, and the change of user is what is
  // checked.
  common::ShowAArgs again;
  again.VarUser = "clerk";
  again.VarTitle = "T2";
  again.varTable = "DimAttenResult";
  again.varSysDate = Date::FromYmd(2022, 7, 1);
  common::ShowA(again);
  EXPECT_EQ(&Dialog(), first);
  EXPECT_EQ(boxes.toolkit->OpenForms().size(), 1u);
  EXPECT_EQ(Text("TxtYear"), "2021");  // not loaded again
  EXPECT_EQ(End(), "2021-03-10");
  EXPECT_EQ(host->language_calls.size(), 1u);
  EXPECT_EQ(common::Context().User, "clerk");  // but the context is the new one
  EXPECT_EQ(common::Context().PersonTable, "DimissionInfo");
}

TEST_F(MonthsheetDialog, ClosingThenShowingLoadsAFreshDialog) {
  Show("AttenResult");
  Close();
  Show("AttenResult");
  // One language call for each load: the second Show built a new dialog instead of bringing back
  // the closed one.
  EXPECT_EQ(host->language_calls.size(), 2u);
  EXPECT_EQ(boxes.toolkit->OpenForms().size(), 1u);
}

// The condition belongs to the module and not to the dialog, so it outlives the dialog, while the
// employee list starts empty. After reopening, the two need not match.
TEST_F(MonthsheetDialog, GroupConditionSurvivesAClose) {
  Show("AttenResult");
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  Close();
  Show("AttenResult");
  EXPECT_EQ(common::GroupCondition(), " Factory='F1' ");
  EXPECT_TRUE(Entries().empty());  // the list is cleared at initialisation
}

// The window's close box unloads the form without the button: the same unload step runs.
TEST_F(MonthsheetDialog, CloseBoxWritesTheSettingsAsTheButtonDoes) {
  // The same opening stores different values. Monthsheet reads its pickers and writes end day 31
  // under its fixed section. Tallysheet writes back the settings it holds, here the default end
  // day 30, under the section named after the title, and adds the title.
  struct Case {
    Flavour flavour;
    const char* section;
    Settings written;
  } cases[] = {
      {Flavour::Monthsheet, "考勤月报表", Range("0", "0", "1", "31")},
      {Flavour::Tallysheet, "汇总表",
       {{"BeginDateFlag", "0"}, {"EndDateFlag", "0"}, {"BeginDateValue", "1"},
        {"EndDateValue", "30"}, {"Title", "汇总表"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(common::FlavourName(c.flavour)));
    // Starts each pass with a new host, so the settings written by the previous flavour are gone.
    SetUpFor(c.flavour);
    Show("AttenResult", Date::FromYmd(2021, 3, 1), 0, "汇总表");
    EXPECT_TRUE(Dialog().form().Unload());
    EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
    EXPECT_EQ(Written(c.section), c.written);
    TearDown();
  }
}

// Closing would write four settings, yet one box appears: the first failure ends the writing. It
// must not prevent the form from unloading.
TEST_F(MonthsheetDialog, FailingWriteShowsABoxAndClosesAllTheSame) {
  host->failing = {"writeinifile"};
  Show("AttenResult");
  Close();
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
  EXPECT_EQ(boxes.Boxes(), (std::vector<std::string>{"提示信息|5:fake writeinifile failed|0"}));
}

TEST_F(MonthsheetDialog, ConnectionWithoutKnownProviderKeepsTheDateQuote) {
  // Set before the opening so that the change is visible; loading the dialog chooses the quote
  // anew from the connection.
  common::Context().DateQuote = "#";
  Show("AttenResult");
  EXPECT_EQ(common::Context().DateQuote, "'");  // SQLite is known
}

// With nothing stored, the title passed to ShowA fills the title box, names the form and names the
// section. The end day written is the default 30, although March has 31 days.
TEST_F(TallysheetDialog, WithoutSettingsWritesTheDefaultsAndTheTitle) {
  Show("AttenSum", Date::FromYmd(2021, 3, 1), 0, "汇总表");
  EXPECT_EQ(Text("TxtYear"), "2021");
  EXPECT_EQ(Text("TxtMonth"), "3");
  EXPECT_EQ(Text("TextTitle"), "汇总表");
  EXPECT_EQ(Dialog().form().Caption(), "汇总表");
  EXPECT_EQ(Get<ui::Label>("lblWageType").Caption(), "薪资类别：");
  Close();
  Settings expected = Range("0", "0", "1", "30");
  expected["Title"] = "汇总表";
  EXPECT_EQ(Written("汇总表"), expected);
  // The title is written last, after the four range settings.
  EXPECT_EQ(host->ini_writes.back(), "汇总表/Title=汇总表");
  EXPECT_TRUE(boxes.Boxes().empty());
}

// A stored title takes precedence over the one passed to ShowA. Emptying the box is respected at
// closing: the empty text is written and not replaced by a default, and the range settings go back
// unchanged.
TEST_F(TallysheetDialog, HoldsTheReadSettingsAndWritesTheTitleAsTyped) {
  SetRange("汇总表", "-1", "0", "26", "25");
  host->ini["汇总表"]["Title"] = "上次的标题";
  Show("AttenSum", Date::FromYmd(2021, 3, 1), 0, "汇总表");
  EXPECT_EQ(Text("TextTitle"), "上次的标题");
  Get<ui::TextBox>("TextTitle").SetText("");
  Close();
  Settings expected = Range("-1", "0", "26", "25");
  expected["Title"] = "";
  EXPECT_EQ(Written("汇总表"), expected);
}

TEST_F(TallysheetDialog, YearOutsideTheSpinRangeStopsWithABox) {
  Show("AttenSum", Date::FromYmd(2051, 5, 1), 0, "汇总表");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  // This box has no title, unlike the ones shown for failures at closing.
  EXPECT_EQ(boxes.toolkit->Shown()[0].title, std::nullopt);
  EXPECT_EQ(boxes.toolkit->Shown()[0].text.substr(0, 4), "380:");
  EXPECT_EQ(boxes.toolkit->Shown()[0].buttons, ui::MsgBoxButtons::OKOnly);
  // Nothing after the failing step ran; the dialog stays open.
  EXPECT_NE(common::FrmMonthSheet::Open(), nullptr);
  // The month box still holds its design text because the year is set first and its failure ended
  // the initialisation. The caption below is the design one for the same reason.
  EXPECT_EQ(Text("TxtMonth"), "12");
  EXPECT_TRUE(host->tree_users.empty());
  EXPECT_TRUE(host->language_calls.empty());
  EXPECT_EQ(Dialog().form().Caption(), "汇总报表");
}

TEST_F(TallysheetDialog, SettingThatIsNoNumberStopsWithTypeMismatch) {
  // The settings are read in the order both offsets, begin day, end day. The third one fails here,
  // so the valid 25 after it is never read.
  SetRange("汇总表", "-1", "0", "x", "25");
  Show("AttenSum", Date::FromYmd(2021, 3, 1), 0, "汇总表");
  EXPECT_EQ(boxes.Boxes(), (std::vector<std::string>{"-|13:Type mismatch|0"}));
  EXPECT_EQ(Text("TextTitle"), "");
  EXPECT_TRUE(host->language_calls.empty());
  Close();
  // Only what this dialog read goes back; the unread keys and the title stay as stored.
  EXPECT_EQ(host->ini_writes,
            (std::vector<std::string>{"汇总表/BeginDateFlag=-1", "汇总表/EndDateFlag=0"}));
  EXPECT_EQ(Written("汇总表"), Range("-1", "0", "x", "25"));
}

// The year fails before any setting is read, so the dialog holds nothing worth storing. Writing
// its defaults at closing would destroy the range and title kept from earlier.
TEST_F(TallysheetDialog, StoppedInitialisationLeavesTheStoredSettingsAlone) {
  SetRange("汇总表", "-1", "0", "26", "25");
  host->ini["汇总表"]["Title"] = "上次的标题";
  Show("AttenSum", Date::FromYmd(1999, 5, 1), 0, "汇总表");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  Close();
  EXPECT_TRUE(host->ini_writes.empty());
  EXPECT_EQ(Written("汇总表")["Title"], "上次的标题");
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
}

// The first failing write ends the writing with a single box, and the dialog closes regardless.
TEST_F(TallysheetDialog, FailingWriteShowsABoxWithTheTitleAndClosesAllTheSame) {
  host->failing = {"writeinifile"};
  Show("AttenSum", Date::FromYmd(2021, 3, 1), 0, "汇总表");
  Close();
  EXPECT_EQ(common::FrmMonthSheet::Open(), nullptr);
  EXPECT_EQ(boxes.Boxes(), (std::vector<std::string>{"提示信息|5:fake writeinifile failed|0"}));
  // The title follows the edition, and tallysheet's Traditional title differs from monthsheet's.
  ui::SetEdition(ui::Edition::Traditional);
  // Clears the box from the first close, since the second comparison covers the whole record.
  boxes.toolkit->ClearRecord();
  Show("AttenSum", Date::FromYmd(2021, 3, 1), 0, "汇总表");
  Close();
  EXPECT_EQ(boxes.Boxes(), (std::vector<std::string>{"提示資訊|5:fake writeinifile failed|0"}));
}

TEST_F(TallysheetDialog, TreeBuildFailureIsReportedThereAndTheInitialisationGoesOn) {
  // No caption for the person table's Factory column: the tree build's first step fails.
  SetUpFor(Flavour::Tallysheet,
           "INSERT INTO TableInfo VALUES ('Persinfo', 'WageType', '薪资类别');"
           "INSERT INTO Dict_Pub VALUES (10, 0, '薪资类别'), (11, 10, '月薪');");
  // Leaves the host with no ready-made tree entries, so none can cover up the failed build.
  host->main_tree.clear();
  Show("WageDetail", Date::FromYmd(2021, 3, 1), 0, "工资明细报表");
  // The root's failure, then the id lookup with the empty caption: 1008 and the conversion.
  ASSERT_EQ(boxes.toolkit->Shown().size(), 3u);
  for (const auto& box : boxes.toolkit->Shown()) {
    EXPECT_EQ(box.title, std::optional<std::string>("提示信息"));
    EXPECT_EQ(box.icon, ui::MsgBoxIcon::Information);
  }
  // Checks for a number and a comma alone, because the rest of the message comes from the database
  // and may vary.
  EXPECT_TRUE(std::regex_search(boxes.toolkit->Shown()[0].text, std::regex("^-?[0-9]+,")))
      << boxes.toolkit->Shown()[0].text;
  EXPECT_EQ(boxes.toolkit->Shown()[1].text, "无信息记录");
  EXPECT_EQ(boxes.toolkit->Shown()[2].text, "13,Type mismatch");
  // Every later step still ran.
  EXPECT_EQ(host->tree_users.size(), 1u);
  EXPECT_EQ(host->language_calls.size(), 1u);
  EXPECT_EQ(Dialog().form().Caption(), "工资明细报表");
  ui::ComboBox& combo = Get<ui::ComboBox>("CmbWageType");
  // The empty entry plus the one wage type in this dictionary. The combo is filled after the tree,
  // so this also shows that the failure did not stop the later steps.
  ASSERT_EQ(combo.ListCount(), 2);
  EXPECT_EQ(combo.List(1), "月薪");
}

// The empty entry comes first and stands for no wage type filter. The dictionary lists the other
// two in the opposite order, so their order here comes from the query.
TEST_F(TallysheetDialog, WageTypesStartWithAnEmptyEntry) {
  Show("WageDetail", Date::FromYmd(2021, 3, 1), 0, "工资明细报表");
  ui::ComboBox& combo = Get<ui::ComboBox>("CmbWageType");
  ASSERT_EQ(combo.ListCount(), 3);
  EXPECT_EQ(combo.List(0), "");
  EXPECT_EQ(combo.List(1), "日薪");  // ordered by SubItem
  EXPECT_EQ(combo.List(2), "月薪");
  ASSERT_EQ(host->language_calls.size(), 1u);
  EXPECT_EQ(host->language_calls[0].name, "tallysheet");
}

// The dictionary has the Factory caption, so the tree can find its root, but nothing for WageType.
class TallysheetWithoutWageTypes : public DialogTest {
 protected:
  void SetUp() override {
    SetUpFor(Flavour::Tallysheet,
             "INSERT INTO TableInfo VALUES ('Persinfo', 'Factory', '组织');"
             "INSERT INTO Dict_Pub VALUES (1, 0, '组织');");
  }
};

// A query without rows is not an error: the empty entry is there regardless, and no box appears.
TEST_F(TallysheetWithoutWageTypes, ComboStillHasItsEmptyEntry) {
  Show("WageDetail", Date::FromYmd(2021, 3, 1), 0, "工资明细报表");
  ui::ComboBox& combo = Get<ui::ComboBox>("CmbWageType");
  ASSERT_EQ(combo.ListCount(), 1);
  EXPECT_EQ(combo.List(0), "");
  EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
}  // namespace kq::testing
