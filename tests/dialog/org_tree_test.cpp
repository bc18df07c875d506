// The tallysheet tree build from the dictionary and the node click of both deliverables.
#include "dialog/org_tree_builder.h"

#include "tests/dialog/dialog_fixture.h"

namespace kq::testing {
namespace {

using common::Flavour;

// Flat copy of the node properties the tree tests check. The defaulted equality lets a whole tree
// be compared as one vector, so a missing, extra or misplaced node fails as surely as a wrong
// text.
struct NodeView {
  std::string key, text;
  int image;
  bool expanded;
  bool operator==(const NodeView&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in NodeView's namespace;
// otherwise a failed comparison prints raw bytes.
void PrintTo(const NodeView& n, std::ostream* os) {
  *os << n.key << " " << n.text << " img" << n.image << (n.expanded ? " open" : "");
}

std::vector<NodeView> Nodes(const ui::TreeView& tree) {
  std::vector<NodeView> out;
  for (const ui::TreeNode* n : tree.Nodes()) out.push_back({n->key, n->text, n->image, n->expanded});
  return out;
}

TEST(OrgTreeQueries, Texts) {
  // The table name goes into the literal with a blank after it. The tree tests below store
  // 'Persinfo' without that blank and still get their caption, so the lookup depends on a
  // comparison that ignores trailing blanks.
  EXPECT_EQ(common::RootCaptionQuery("Persinfo"),
            "SELECT Info FROM TableInfo WHERE TableName='Persinfo ' AND FieldName='Factory'");
  EXPECT_EQ(common::RootIdQuery("组织"), "SELECT ChiID FROM Dict_Pub WHERE SubItem='组织' ");
  EXPECT_EQ(common::RootIdQuery("O'Neil"), "SELECT ChiID FROM Dict_Pub WHERE SubItem='O''Neil' ");
  EXPECT_EQ(common::ChildrenQuery(-12), "SELECT ChiID, SubItem FROM dict_pub WHERE ParID=-12");
}

// Runs the tree build on its own, on a bare tree without the dialog, so the boxes recorded are
// those of the build.
class TreeBuild : public DialogTest {
 protected:
  void Build(const std::string& dictionary) {
    // Has to come first: the build reads the dictionary through the host's connection.
    SetUpFor(Flavour::Tallysheet, dictionary);
    tree = ui::TreeView::Create();
    common::BuildOrgTree(*host->connection, "Persinfo", *tree);
  }
  Ref<ui::TreeView> tree;
};

TEST_F(TreeBuild, DepthFirstWithFactoriesOpen) {
  Build(kDictionary);
  // A key is the parent's key plus the node's position among its siblings, from 0: T1 is the first
  // child of D1, itself the first child of F1, hence Root.0.0.0. D1's subtree comes before its
  // sibling D2. The root has image 1 and the rest image 2, and only the root and the factories are
  // open.
  EXPECT_EQ(Nodes(*tree), (std::vector<NodeView>{{"Root", "组织", 1, true},
                                                  {"Root.0", "F1", 2, true},
                                                  {"Root.0.0", "D1", 2, false},
                                                  {"Root.0.0.0", "T1", 2, false},
                                                  {"Root.0.1", "D2", 2, false},
                                                  {"Root.1", "F2", 2, true}}));
  EXPECT_EQ(tree->Node("Root.0.0.0").parent->key, "Root.0.0");
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The ids run 1, 2, 3 and then 1 again: Back is added as a child of 3, but its id is already on
// the path, so it gets no children. In the same way F7 (id 7) lists Self, which is 7 again, and
// the branch stops there. Without this the build would never end.
TEST_F(TreeBuild, EntryThatIsItsOwnAncestorEndsItsBranch) {
  Build(
      "INSERT INTO TableInfo VALUES ('Persinfo', 'Factory', '组织');"
      "INSERT INTO Dict_Pub VALUES (1, 0, '组织'), (2, 1, 'F1'), (3, 2, 'D1'), (1, 3, 'Back'),"
      " (7, 7, 'Self'), (7, 1, 'F7');");
  EXPECT_EQ(Nodes(*tree), (std::vector<NodeView>{{"Root", "组织", 1, true},
                                                  {"Root.0", "F1", 2, true},
                                                  {"Root.0.0", "D1", 2, false},
                                                  {"Root.0.0.0", "Back", 2, false},
                                                  {"Root.1", "F7", 2, true},
                                                  {"Root.1.0", "Self", 2, false}}));
  EXPECT_TRUE(boxes.Boxes().empty());
}

// 70000 is above 32767, the largest 16-bit id. Big is already in the tree when its id fails to
// convert, so it stays without children and its later sibling After is lost. The failure ends only
// the step below F1: the step below the root goes on to F2.
TEST_F(TreeBuild, IdOutside16BitsEndsThatChildrenStep) {
  Build(
      "INSERT INTO TableInfo VALUES ('Persinfo', 'Factory', '组织');"
      "INSERT INTO Dict_Pub VALUES (1, 0, '组织'), (2, 1, 'F1'), (70000, 2, 'Big'), (4, 2, 'After'),"
      " (5, 1, 'F2');");
  EXPECT_EQ(Nodes(*tree), (std::vector<NodeView>{{"Root", "组织", 1, true},
                                                  {"Root.0", "F1", 2, true},
                                                  {"Root.0.0", "Big", 2, false},
                                                  {"Root.1", "F2", 2, true}}));
  EXPECT_EQ(boxes.Boxes(), (std::vector<std::string>{"提示信息|6,Overflow|64"}));
}

// The caption alone is enough to add the root. The id lookup for it then finds no row, which gives
// the first box, and the id left empty cannot become a number, which gives the second.
TEST_F(TreeBuild, MissingRootIdShowsNoRecordThenTheConversionFailure) {
  Build("INSERT INTO TableInfo VALUES ('Persinfo', 'Factory', '无此项');");
  EXPECT_EQ(Nodes(*tree), (std::vector<NodeView>{{"Root", "无此项", 1, true}}));
  EXPECT_EQ(boxes.Boxes(),
            (std::vector<std::string>{"提示信息|无信息记录|64", "提示信息|13,Type mismatch|64"}));
}

// A failing root step does not end the build: the id lookup runs with the empty caption,
// so the user sees the root's failure, then 1008, then the conversion failure of the empty id.
class FailingRootStep : public TreeBuild, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailingRootStep, IsFollowedByTheIdLookup) {
  Build(GetParam());
  EXPECT_EQ(tree->Count(), 0);
  const std::vector<std::string> shown = boxes.Boxes();
  // Stops the test here if a box is missing, since the lines below index all three.
  ASSERT_EQ(shown.size(), 3u);
  // The two parameters fail in different ways, so only the title and the comma between error
  // number and description are checked, not the text.
  EXPECT_EQ(shown[0].rfind("提示信息|", 0), 0u) << shown[0];
  EXPECT_NE(shown[0].find(','), std::string::npos) << shown[0];
  EXPECT_EQ(shown[1], "提示信息|无信息记录|64");
  EXPECT_EQ(shown[2], "提示信息|13,Type mismatch|64");
  for (const auto& box : boxes.toolkit->Shown()) EXPECT_EQ(box.icon, ui::MsgBoxIcon::Information);
}

INSTANTIATE_TEST_SUITE_P(NoCaptionRowOrNoDictionaryTable, FailingRootStep,
                         ::testing::Values("", "DROP TABLE TableInfo;"));

// With an empty caption that the dictionary does hold, the build goes on below it.
TEST_F(TreeBuild, FailingRootStepStillAddsWhatTheIdLookupFinds) {
  Build("INSERT INTO Dict_Pub VALUES (1, 0, ''), (2, 1, 'F1');");
  // The root could not be added, so the child step fails on its missing parent.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  // An id was found this time, so neither the no-record box nor the conversion failure appears;
  // the first box is the root's own failure.
  EXPECT_EQ(boxes.Boxes()[1], "提示信息|35601,Element not found|64");
  EXPECT_EQ(tree->Count(), 0);
}

TEST_F(TreeBuild, DialogBuildsItBeforeTheHostTreeAndGoesOn) {
  SetUpFor(Flavour::Tallysheet);
  Show("AttenSum", Date::FromYmd(2021, 3, 1), 0, "汇总表");
  EXPECT_EQ(Get<ui::TreeView>("tvwGroup").Count(), 6);  // the fake host keeps a filled tree
  EXPECT_EQ(host->tree_users.size(), 1u);
}

class NodeClick : public DialogTest {
 protected:
  // Refills the dialog's tree from the host's list after Show, so both flavours click on the same
  // keys whatever their own build produced. Parents must precede their children in that list,
  // because a child is added by its parent's key.
  void Open(Flavour flavour, const std::string& table = "AttenResult") {
    SetUpFor(flavour);
    // The host's tree is what both deliverables click on.
    host->main_tree.push_back({"Root.2", "Root", "x' OR '1'='1"});
    Show(table, Date::FromYmd(2021, 3, 1), 0, "汇总表");
    ui::TreeView& tree = Get<ui::TreeView>("tvwGroup");
    tree.Clear();
    for (const auto& n : host->main_tree) {
      if (n.parent.empty())
        tree.AddNode(std::nullopt, ui::Relationship::Last, n.key, n.text, 1);
      else
        tree.AddNode(n.parent, ui::Relationship::Child, n.key, n.text, 2);
    }
  }
  void Click(const std::string& key) { Get<ui::TreeView>("tvwGroup").ClickNode(key); }
};

TEST_F(NodeClick, RootListsEveryoneWithAFactory) {
  Open(Flavour::Monthsheet);
  Click("Root");
  // Factory=Factory holds for every row except one whose Factory is NULL, since NULL compared with
  // itself is not true in SQL.
  EXPECT_EQ(LastQuery(), "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory=Factory");
  EXPECT_EQ(common::GroupCondition(), " Factory=Factory");
  EXPECT_EQ(Entries().size(), 5u);  // 0300 has no factory
  EXPECT_EQ(Status(), "查询完毕 人数：5");
  EXPECT_FALSE(host->employee_calls.back().dimission);
  EXPECT_EQ(host->employee_calls.back().entry_blanks, 5);
  EXPECT_TRUE(host->employee_calls.back().trailing_omitted);
  EXPECT_EQ(host->employee_calls.back().user, "admin");
}

TEST_F(NodeClick, ConditionsByLevel) {
  struct Case {
    const char* key;
    const char* condition;
    size_t listed;
  } cases[] = {
      {"Root.0", " Factory='F1' ", 3},
      {"Root.0.0", " Factory='F1' AND Dept='D1' ", 2},
      {"Root.0.0.0", " Factory='F1' AND Dept='D1' AND Team='T1' ", 1},
  };
  Open(Flavour::Monthsheet);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Click(c.key);
    EXPECT_EQ(common::GroupCondition(), c.condition);
    // The condition brings its own blanks at both ends, hence two blanks after WHERE.
    EXPECT_EQ(LastQuery(), std::string("SELECT EmpID, Employee FROM Persinfo  WHERE ") + c.condition);
    EXPECT_EQ(Entries().size(), c.listed);
  }
}

TEST_F(NodeClick, TallysheetTeamWithWageType) {
  Open(Flavour::Tallysheet);
  Get<ui::ComboBox>("CmbWageType").SetText("月薪");
  Click("Root.0.0.0");
  // The wage type and the sort order go into the query only; the shared group condition checked
  // below stays free of them.
  EXPECT_EQ(LastQuery(),
            "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory='F1' AND Dept='D1' AND "
            "Team='T1'  and WageType='月薪'  order by Dept,Team,EmpID");
  EXPECT_EQ(common::GroupCondition(), " Factory='F1' AND Dept='D1' AND Team='T1' ");
  EXPECT_EQ(Entries(), std::vector<std::string>{"0012     王小明"});
  // The wage type is read at the click, so changing it affects the next click without reopening
  // the dialog.
  Get<ui::ComboBox>("CmbWageType").SetText("日薪");
  Click("Root.0");
  EXPECT_EQ(Entries(), std::vector<std::string>{"00123     王大"});
}

TEST_F(NodeClick, TallysheetCreatesAFreshAccessObjectPerClick) {
  Open(Flavour::Tallysheet);
  const int before = host->auth_objects;
  // Counted from after Open, so objects created while the dialog opens do not matter.
  Click("Root.0");
  Click("Root.1");
  EXPECT_EQ(host->auth_objects, before + 2);
  EXPECT_EQ(common::GroupCondition(), " Factory='F2' ");  // only the second click
}

TEST_F(NodeClick, MonthsheetUsesTheDialogsAccessObject) {
  Open(Flavour::Monthsheet);
  const int before = host->auth_objects;
  Click("Root.0");
  Click("Root.1");
  EXPECT_EQ(host->auth_objects, before);
}

TEST_F(NodeClick, DimissionReportQueriesTheDimissionTable) {
  Open(Flavour::Monthsheet, "DimAttenResult");
  Click("Root.0.0.0");
  EXPECT_EQ(LastQuery(),
            "SELECT EmpID, Employee FROM DimissionInfo  WHERE  Factory='F1' AND Dept='D1' AND "
            "Team='T1' ");
  EXPECT_TRUE(host->employee_calls.back().dimission);
  EXPECT_EQ(Entries(), std::vector<std::string>{"9001     离职甲"});
}

TEST_F(NodeClick, ApostropheInADepartmentSelectsExactlyThatGroup) {
  Open(Flavour::Monthsheet);
  Click("Root.1.0");
  // Both apostrophes of O'Neil's are doubled, so the literal reads back as the stored name.
  EXPECT_EQ(common::GroupCondition(), " Factory='F2' AND Dept='O''Neil''s' ");
  EXPECT_EQ(LastQuery(), "SELECT EmpID, Employee FROM Persinfo  WHERE  Factory='F2' AND Dept='O''Neil''s' ");
  EXPECT_EQ(Entries(), std::vector<std::string>{"0200     O'Brien"});
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(NodeClick, NameThatLooksLikeSqlIsOnlyAName) {
  Open(Flavour::Tallysheet);
  Click("Root.2");
  // With its quotes doubled the whole name is one literal that no factory matches. Undoubled, it
  // would read Factory='x' OR '1'='1' and list everyone.
  EXPECT_EQ(common::GroupCondition(), " Factory='x'' OR ''1''=''1' ");
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Status(), "查询完毕 人数：0");
}

TEST_F(NodeClick, DeepNodeKeepsTheConditionInMonthsheetAndEmptiesItInTallysheet) {
  for (Flavour flavour : {Flavour::Monthsheet, Flavour::Tallysheet}) {
    SCOPED_TRACE(std::string(common::FlavourName(flavour)));
    Open(flavour);
    // Sets a condition first, so that keeping it and emptying it can be told apart.
    Click("Root.0");
    Get<ui::StatusBar>("StatusBar").SetPanelText(1, "before");
    // Four levels below the root, one more than factory, department and team can describe.
    Click("Root.0.0.0.0");
    EXPECT_EQ(common::GroupCondition(), flavour == Flavour::Monthsheet ? " Factory='F1' " : "");
    // The query without a condition is refused; the click reports it and keeps the status.
    ASSERT_EQ(boxes.toolkit->Shown().size(), 1u);
    EXPECT_EQ(boxes.toolkit->Shown()[0].icon, ui::MsgBoxIcon::Information);
    EXPECT_EQ(boxes.toolkit->Shown()[0].title, std::optional<std::string>("提示信息"));
    EXPECT_EQ(Status(), "before");
    // Closes this flavour's dialog and clears its box, so the next pass starts afresh and again
    // expects exactly one. GoogleTest calls TearDown once more after the test, so it must bear a
    // second call.
    TearDown();
    boxes.toolkit->ClearRecord();
  }
}

TEST_F(NodeClick, ClickLeavesTheListToTheHost) {
  Open(Flavour::Tallysheet);
  // Makes the fake host add to the list instead of replacing it. Both employees remaining after
  // two clicks shows that the click itself does not clear the list.
  host->entries_appended = true;
  Click("Root.0.0.0");
  Click("Root.1.0");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"0012     王小明", "0200     O'Brien"}));
}

TEST_F(NodeClick, HostFailureIsShownWithAComma) {
  Open(Flavour::Monthsheet);
  host->failing = {"EmployeeNode"};
  Click("Root.0");
  EXPECT_EQ(boxes.Boxes(), (std::vector<std::string>{"提示信息|5,fake EmployeeNode failed|64"}));
  // The condition is set before the host is called, so it stays even when that call fails.
  EXPECT_EQ(common::GroupCondition(), " Factory='F1' ");
}

}  // namespace
}  // namespace kq::testing
