// The search by number and name, the selection count and the search boxes.
#include "tests/dialog/dialog_fixture.h"

namespace kq::testing {
namespace {

using common::Flavour;

// Has no SetUp of its own: each test calls Open to choose the flavour and the report table, which
// together decide the table searched.
class SearchBoxes : public DialogTest {
 protected:
  void Open(Flavour flavour, const std::string& table = "AttenResult") {
    SetUpFor(flavour);
    Show(table, Date::FromYmd(2021, 3, 1), 0, "汇总表");
  }
};

TEST_F(SearchBoxes, ByNamePartEmptiesTheGroupCondition) {
  Open(Flavour::Monthsheet);
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  // Makes sure there is a condition to lose, or the check for an empty one below would prove
  // nothing.
  ASSERT_FALSE(common::GroupCondition().empty());
  Get<ui::TextBox>("TxtEmployee").Enter("王");
  Get<ui::TextBox>("TxtEmployee").PressKey(ui::TextBox::kEnter);
  EXPECT_EQ(LastQuery(), "SELECT EmpID, Employee FROM PersInfo WHERE 1=1 AND Employee LIKE '%王%'");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"0012     王小明", "00123     王大"}));
  EXPECT_EQ(common::GroupCondition(), "");
  EXPECT_EQ(Status(), "查询完毕 人数：2");
}

// The blanks around the number are trimmed first. "0012" is also the beginning of "00123", so the
// partial match lists both people and the exact match lists one.
TEST_F(SearchBoxes, NumberIsExactInMonthsheetAndAPartInTallysheet) {
  struct Case {
    Flavour flavour;
    std::vector<std::string> listed;
  } cases[] = {
      {Flavour::Monthsheet, {"0012     王小明"}},
      {Flavour::Tallysheet, {"0012     王小明", "00123     王大"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(common::FlavourName(c.flavour)));
    Open(c.flavour);
    Search(" 0012 ", "");
    EXPECT_EQ(Entries(), c.listed);
    TearDown();
  }
}

TEST_F(SearchBoxes, ApostropheInANameFindsItAndChangesNothingElse) {
  Open(Flavour::Tallysheet);
  Search("", "O'B");
  EXPECT_EQ(LastQuery(),
            "SELECT EmpID, Employee FROM Persinfo WHERE 1=1 AND Employee LIKE '%O''B%'");
  EXPECT_EQ(Entries(), std::vector<std::string>{"0200     O'Brien"});
  // An unescaped quote would break the statement and show up here as an error box.
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The key 'a' is pressed while the box holds a valid number, so it is the key that prevents the
// search. Enter is then pressed in both boxes while they hold blanks, so there it is the missing
// text. A search with no criteria would otherwise list everybody and drop the group condition.
TEST_F(SearchBoxes, OtherKeysAndBlankBoxesDoNothing) {
  Open(Flavour::Monthsheet);
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  const std::vector<std::string> listed = Entries();
  const std::string status = Status();
  const size_t calls = host->employee_calls.size();
  Get<ui::TextBox>("TxtEmpID").Enter("0012");
  Get<ui::TextBox>("TxtEmpID").PressKey('a');
  Get<ui::TextBox>("TxtEmpID").Enter("   ");
  Get<ui::TextBox>("TxtEmployee").Enter(" ");
  Get<ui::TextBox>("TxtEmpID").PressKey(ui::TextBox::kEnter);
  Get<ui::TextBox>("TxtEmployee").PressKey(ui::TextBox::kEnter);
  EXPECT_EQ(host->employee_calls.size(), calls);
  EXPECT_EQ(Entries(), listed);
  EXPECT_EQ(Status(), status);
  EXPECT_EQ(common::GroupCondition(), " Factory='F1' ");
}

TEST_F(SearchBoxes, KeyIsPassedOnUnchanged) {
  Open(Flavour::Monthsheet);
  Get<ui::TextBox>("TxtEmpID").Enter("");
  // The handler watches for Enter, so it must let other characters through to the box.
  Get<ui::TextBox>("TxtEmpID").Type("12");
  EXPECT_EQ(Text("TxtEmpID"), "12");
}

// The host is told this is a dimission report, yet the statement reads the current employees. The
// person sought exists in DimissionInfo alone, so the list stays empty.
TEST_F(SearchBoxes, MonthsheetDimissionSearchesCurrentEmployees) {
  Open(Flavour::Monthsheet, "DimAttenResult");
  Search("", "离职");
  EXPECT_EQ(LastQuery(), "SELECT EmpID, Employee FROM PersInfo WHERE 1=1 AND Employee LIKE '%离职%'");
  EXPECT_TRUE(host->employee_calls.back().dimission);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SearchBoxes, TallysheetDimissionSearchesTheDimissionTable) {
  Open(Flavour::Tallysheet, "DimWage");
  Search("9", "");
  EXPECT_EQ(LastQuery(), "SELECT EmpID, Employee FROM DimissionInfo WHERE 1=1 AND EmpID LIKE '%9%'");
  EXPECT_EQ(Entries(), std::vector<std::string>{"9001     离职甲"});
}

TEST_F(SearchBoxes, HostFailureIsShownInABox) {
  Open(Flavour::Monthsheet);
  host->failing = {"EmployeeNode"};
  Search("0012", "");
  // Errors raised by a search are shown as number, comma and description; they must not escape the
  // key event.
  EXPECT_EQ(boxes.Boxes(), (std::vector<std::string>{"提示信息|5,fake EmployeeNode failed|64"}));
}

TEST_F(SearchBoxes, SearchEmptiesTheListItselfBeforeTheHostFillsIt) {
  Open(Flavour::Monthsheet);
  // With this set, the host adds entries without clearing the list. Factory F1 has three people,
  // so a search that relied on the host would end with five entries instead of two.
  host->entries_appended = true;
  Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
  ASSERT_EQ(Entries().size(), 3u);
  Search("", "王");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"0012     王小明", "00123     王大"}));
  EXPECT_EQ(Text("TxtEmployee"), "王");  // the boxes keep what was typed
}

// Where a failing search stops decides what the user is left with: tallysheet fails at
// creating its access object, before anything is touched; a failing EmployeeNode comes
// after the list and the group condition were emptied.
TEST_F(SearchBoxes, FailureLeavesWhatTheStepsBeforeItDid) {
  struct Case {
    Flavour flavour;
    const char* uncreatable;
    const char* failing;
    const char* box;
    size_t listed_after;
    const char* condition_after;
  } cases[] = {
      {Flavour::Tallysheet, "hub_access.auth", "",
       "提示信息|429,ActiveX component can't create object|64", 3, " Factory='F1' "},
      {Flavour::Monthsheet, "", "EmployeeNode", "提示信息|5,fake EmployeeNode failed|64", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(common::FlavourName(c.flavour)));
    Open(c.flavour);
    Get<ui::TreeView>("tvwGroup").ClickNode("Root.0");
    ASSERT_EQ(Entries().size(), 3u);
    // A marker text: the check below finds it unchanged only if the failed search never reached
    // its status message.
    Get<ui::StatusBar>("StatusBar").SetPanelText(1, "before");
    const size_t calls = host->employee_calls.size();
    if (*c.uncreatable) host->uncreatable = {c.uncreatable};
    if (*c.failing) host->failing = {c.failing};
    Search("0012", "");
    EXPECT_EQ(boxes.Boxes(), std::vector<std::string>{c.box});
    EXPECT_EQ(Entries().size(), c.listed_after);
    EXPECT_EQ(common::GroupCondition(), c.condition_after);
    EXPECT_EQ(Status(), "before");
    EXPECT_EQ(host->employee_calls.size(), calls);  // none ran (a failing call is not recorded)
    TearDown();
    // The toolkit's record outlives the dialog, and the next pass compares the full list of boxes.
    boxes.toolkit->ClearRecord();
  }
}

TEST_F(SearchBoxes, ShiftRangeCountsEveryEntryInIt) {
  Open(Flavour::Tallysheet);
  Get<ui::TreeView>("tvwGroup").ClickNode("Root");
  ui::ListBox& list = Get<ui::ListBox>("lstEmpInfo");
  // Six people are in the table, but the one without a factory fails Factory=Factory, since NULL
  // never equals NULL.
  ASSERT_EQ(list.ListCount(), 5);
  list.ClickItem(1);
  // Extends from the clicked entry 1 to entry 3, which selects 1, 2 and 3.
  list.ShiftClickItem(3);
  EXPECT_EQ(Status(), "共选中人数：3");
  list.CtrlClickItem(2);  // takes one out of the range
  EXPECT_EQ(Status(), "共选中人数：2");
}

// Each change of selection must refresh the count: one entry, then two more added with Ctrl give
// three. After the Shift click the expected number comes from the list itself, so the test checks
// agreement and not a fixed count.
TEST_F(SearchBoxes, SelectionCountInTheStatusBar) {
  Open(Flavour::Monthsheet);
  Get<ui::TreeView>("tvwGroup").ClickNode("Root");
  ui::ListBox& list = Get<ui::ListBox>("lstEmpInfo");
  list.ClickItem(0);
  EXPECT_EQ(Status(), "共选中人数：1");
  list.CtrlClickItem(2);
  list.CtrlClickItem(4);
  EXPECT_EQ(Status(), "共选中人数：3");
  list.ShiftClickItem(1);
  EXPECT_EQ(Status(), "共选中人数：" + std::to_string(list.SelCount()));
}

TEST_F(SearchBoxes, FocusSelectsTheWholeText) {
  Open(Flavour::Tallysheet);
  ui::TextBox& name = Get<ui::TextBox>("TxtEmployee");
  name.SetText("王小明");
  // Drops any selection first, so that what is selected afterwards comes from the focus event.
  name.Select(0, 0);
  name.SetFocus();
  EXPECT_EQ(name.SelText(), "王小明");
  // The length counts characters; the same name takes nine bytes in UTF-8.
  EXPECT_EQ(name.SelLength(), 3);
}

}  // namespace
}  // namespace kq::testing
