/*
 * Fills the tree view with the organisation held in the dictionary table. BuildOrgTree looks up
 * the caption of the person table's Factory column, makes it the root node, finds the dictionary
 * id of that caption and lets Builder add the descendants depth first. Steps run through RunStep,
 * which shows a RuntimeError and carries on, so a partly filled tree is a possible result.
 */
#include "dialog/org_tree_builder.h"

#include <optional>
#include <vector>

#include "module/res_string.h"
#include "platform/ado/sql_literal.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/variant.h"
#include "platform/ui/boxes.h"
#include "platform/ui/tree_view.h"

namespace kq::common {

std::string RootCaptionQuery(const std::string& person_table) {
  return "SELECT Info FROM TableInfo WHERE TableName=" + ado::QuoteLiteral(person_table + " ") +
         " AND FieldName='Factory'";
}

std::string RootIdQuery(const std::string& root_caption) {
  return "SELECT ChiID FROM Dict_Pub WHERE SubItem=" + ado::QuoteLiteral(root_caption) + " ";
}

std::string ChildrenQuery(int16_t parent_id) {
  return "SELECT ChiID, SubItem FROM dict_pub WHERE ParID=" + std::to_string(parent_id);
}

namespace {

constexpr int kRootImage = 1;
constexpr int kNodeImage = 2;

void ShowStepFailure(const RuntimeError& e) {
  ui::MsgBox(FailureText(e, ","), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::Information,
             BoxTitle());
}

// The caller is not told of a failure and has to look at what the step left behind, as
// BuildOrgTree does with root_id.
template <class Step>
void RunStep(Step&& step) {
  try {
    step();
  } catch (const RuntimeError& e) {
    ShowStepFailure(e);
  }
}

class Builder {
 public:
  Builder(ado::Connection& connection, ui::TreeView& tree) : cn_(connection), tree_(tree) {}

  // Child keys extend the parent's by a dot and the row index: "Root" gets "Root.0" and "Root.1".
  // A failure inside a child's own call is caught there, so its siblings are still added.
  void AddChildren(const std::string& key, int16_t id) {
    RunStep([&] {
      Ref<ado::Recordset> rs = cn_.Execute(ChildrenQuery(id));
      const int32_t count = rs->RecordCount();
      if (count < 1) return;
      path_.push_back(id);
      // Pops on exceptions too; a leftover id would make later branches treat it as an ancestor
      // and leave its node unfilled.
      struct PopOnExit {
        std::vector<int16_t>& path;
        ~PopOnExit() { path.pop_back(); }
      } pop{path_};
      for (int32_t i = 0; i < count; ++i) {
        const std::string child_key = key + "." + std::to_string(i);
        ui::TreeNode& node = tree_.AddNode(key, ui::Relationship::Child, child_key,
                                           rs->Fields("SubItem").ToString(), kNodeImage);
        // Only the root's key has no dot, so just the first level below it opens.
        if (key.find('.') == std::string::npos) node.expanded = true;
        const int16_t child_id = rs->Fields("ChiID").ToInt16();
        // Stops endless recursion when entries refer to each other: if 5 contains 7 and 7 contains
        // 5, the inner 5 gets a node but is not descended into.
        if (!OnPath(child_id)) AddChildren(child_key, child_id);
        rs->MoveNext();
      }
    });
  }

 private:
  bool OnPath(int16_t id) const {
    for (int16_t p : path_)
      if (p == id) return true;
    return false;
  }

  ado::Connection& cn_;
  ui::TreeView& tree_;
  std::vector<int16_t> path_;  // dictionary ids from the root down to the node being filled
};

}  // namespace

void BuildOrgTree(ado::Connection& connection, const std::string& person_table,
                  ui::TreeView& tree) {
  // Each step reports its own failure and the next runs with what the earlier ones left:
  // without a caption the id lookup runs with the empty one.
  std::string caption;
  RunStep([&] {
    Ref<ado::Recordset> rs = connection.Execute(RootCaptionQuery(person_table));
    tree.Clear();
    caption = rs->Fields("Info").ToString();
    ui::TreeNode& root = tree.AddNode(std::nullopt, ui::Relationship::Last, "Root", caption,
                                      kRootImage);
    root.expanded = true;
  });

  std::optional<int16_t> root_id;
  RunStep([&] {
    Ref<ado::Recordset> rs = connection.Execute(RootIdQuery(caption));
    std::string id_text;
    if (rs->RecordCount() != 0) {
      id_text = rs->Fields("ChiID").ToString();
    } else {
      ui::MsgBox(ResString(1008), ui::MsgBoxButtons::OKOnly, ui::MsgBoxIcon::Information,
                 BoxTitle());
    }
    // An empty id fails here, as any text that is no 16-bit number does.
    root_id = Variant(id_text).ToInt16();
  });
  if (!root_id) return;

  Builder(connection, tree).AddChildren("Root", *root_id);
}

}  // namespace kq::common
