/*
 * Builds a small tree by key and checks how nodes are placed, found, clicked and cleared. The
 * fixture lays out five nodes before each test, parents first, because a new node names its
 * relative by a key that must already exist. Refused calls go through ExpectRuntimeError, which
 * compares number and description: 35602 for a key in use, 35601 for a key that is not found.
 * Tests that try a refused addition also check that the count has not moved.
 */
#include "platform/ui/tree_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ui/test_support.h"

namespace kq::ui {
namespace {

using testing::ExpectRuntimeError;

// Lists the nodes' keys in the order given, so that a list of pointers can be compared with plain
// strings. The pointers must not be null.
std::vector<std::string> Keys(const std::vector<TreeNode*>& nodes) {
  std::vector<std::string> keys;
  for (const TreeNode* n : nodes) keys.push_back(n->key);
  return keys;
}

// Root, two factories, a department with a team: the shape the organisation tree has.
class OrganisationTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a relative the node goes to the top level. AddNode returns the new node by
    // reference, which lets the flag be set in place.
    tree->AddNode(std::nullopt, Relationship::Last, "Root", "全公司", 1).expanded = true;
    tree->AddNode("Root", Relationship::Child, "Root.0", "一厂", 2);
    tree->AddNode("Root", Relationship::Child, "Root.1", "二厂", 2);
    tree->AddNode("Root.0", Relationship::Child, "Root.0.0", "生产部", 2);
    tree->AddNode("Root.0.0", Relationship::Child, "Root.0.0.0", "甲班", 2);
  }
  Ref<TreeView> tree = TreeView::Create();
};

TEST_F(OrganisationTreeTest, NodesKnowTheirParentsChildrenAndLevels) {
  TreeNode& team = tree->Node("Root.0.0.0");
  ASSERT_NE(team.parent, nullptr);
  EXPECT_EQ(team.parent->text, "生产部");
  EXPECT_EQ(team.parent->parent->text, "一厂");
  EXPECT_EQ(team.parent->parent->parent->key, "Root");
  // The level is the number of steps up to the top: team, department, factory, Root makes 3.
  EXPECT_EQ(team.Level(), 3);
  EXPECT_EQ(tree->Node("Root").Level(), 0);
  EXPECT_EQ(Keys(tree->Node("Root").children), (std::vector<std::string>{"Root.0", "Root.1"}));
  EXPECT_EQ(Keys(tree->Roots()), std::vector<std::string>{"Root"});
  EXPECT_EQ(tree->Count(), 5);
  EXPECT_EQ(tree->Node("Root").image, 1);
  EXPECT_EQ(team.image, 2);
  EXPECT_TRUE(tree->Node("Root").expanded);
  EXPECT_FALSE(tree->Node("Root.0").expanded);
}

TEST_F(OrganisationTreeTest, ADuplicateKeyIsRefusedAndTheTreeStaysAsItWas) {
  ExpectRuntimeError(
      [&] { tree->AddNode("Root", Relationship::Child, "Root.0", "again", 2); }, 35602,
      "Key is not unique in collection");
  ExpectRuntimeError([&] { tree->AddNode(std::nullopt, Relationship::Last, "Root", "x"); },
                     35602, "Key is not unique in collection");
  // The count, the old node's text and the parent's child list are checked separately, so a node
  // that was linked in before its key was refused would show up.
  EXPECT_EQ(tree->Count(), 5);
  EXPECT_EQ(tree->Node("Root.0").text, "一厂");
  EXPECT_EQ(tree->Node("Root").children.size(), 2u);
}

TEST_F(OrganisationTreeTest, KeysCompareExactly) {
  // Letter case and trailing blanks make a different key.
  tree->AddNode("Root", Relationship::Child, "root.0", "x");
  tree->AddNode("Root", Relationship::Child, "Root.0 ", "y");
  EXPECT_EQ(tree->Count(), 7);
}

TEST_F(OrganisationTreeTest, AnUnknownRelativeIsRefused) {
  ExpectRuntimeError([&] { tree->AddNode("Root.9", Relationship::Child, "Root.9.0", "x"); },
                     35601, "Element not found");
  ExpectRuntimeError([&] { tree->Node("nope"); }, 35601, "Element not found");
  // FindNode answers an absent key with null where Node raises an error.
  EXPECT_EQ(tree->FindNode("nope"), nullptr);
  EXPECT_EQ(tree->Count(), 5);
}

TEST_F(OrganisationTreeTest, SiblingRelationshipsPlaceTheNodeBesideItsRelative) {
  // Previous and Next place the node right beside the relative, while First and Last use the ends
  // of the whole sibling list. The children grow from Root.0, Root.1 to Root.0, between, Root.1;
  // then first goes in front, after0 behind Root.0, and last at the end.
  tree->AddNode("Root.1", Relationship::Previous, "between", "b");
  tree->AddNode("Root.0", Relationship::First, "first", "f");
  tree->AddNode("Root.0", Relationship::Next, "after0", "a");
  tree->AddNode("Root.0", Relationship::Last, "last", "l");
  EXPECT_EQ(Keys(tree->Node("Root").children),
            (std::vector<std::string>{"first", "Root.0", "after0", "between", "Root.1", "last"}));
  EXPECT_EQ(tree->Node("between").parent->key, "Root");
  tree->AddNode(std::nullopt, Relationship::First, "top", "t");
  EXPECT_EQ(Keys(tree->Roots()), (std::vector<std::string>{"top", "Root"}));
}

TEST_F(OrganisationTreeTest, EmptyKeysMayRepeat) {
  tree->AddNode("Root", Relationship::Child, "", "a");
  tree->AddNode("Root", Relationship::Child, "", "b");
  EXPECT_EQ(tree->Count(), 7);
  // Nodes with an empty key are counted but cannot be looked up by it.
  EXPECT_EQ(tree->FindNode(""), nullptr);
}

TEST_F(OrganisationTreeTest, ClickSelectsTheNodeAndRaisesNodeClick) {
  std::vector<std::string> clicked;
  tree->NodeClick.Connect([&](TreeNode& n) { clicked.push_back(n.key + "=" + n.text); });
  tree->ClickNode("Root.0.0");
  tree->ClickNode("Root.1");
  EXPECT_EQ(clicked, (std::vector<std::string>{"Root.0.0=生产部", "Root.1=二厂"}));
  // Comparing addresses shows that the selection is the tree's own node, not a copy.
  EXPECT_EQ(tree->SelectedNode(), &tree->Node("Root.1"));
  ExpectRuntimeError([&] { tree->ClickNode("x"); }, 35601, "Element not found");
  // The failed click raised no event.
  EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(OrganisationTreeTest, ClearRemovesEveryNodeAndFreesTheKeys) {
  // Selects a node so that Clear has a selection to drop.
  tree->ClickNode("Root.0");
  tree->Clear();
  EXPECT_EQ(tree->Count(), 0);
  EXPECT_TRUE(tree->Roots().empty());
  EXPECT_EQ(tree->SelectedNode(), nullptr);
  // If the old key were still registered, this would raise error 35602.
  tree->AddNode(std::nullopt, Relationship::Last, "Root", "again");
  EXPECT_EQ(tree->Node("Root").text, "again");
}

TEST_F(OrganisationTreeTest, NodesListsInOrderOfAddition) {
  // Root.1 stands before Root.0.0 because it was added earlier; a walk down the branches would put
  // it last.
  EXPECT_EQ(Keys(tree->Nodes()),
            (std::vector<std::string>{"Root", "Root.0", "Root.1", "Root.0.0", "Root.0.0.0"}));
}

}  // namespace
}  // namespace kq::ui
