/*
 * Builds and searches a tree of keyed nodes and reports clicks on them. The vector of unique
 * pointers owns the nodes in order of addition; the roots, child lists, key map and selection hold
 * plain pointers into it. Adding a node must therefore update the owner, one sibling list and, for
 * a keyed node, the map, and clearing must empty them together.
 */
#include "platform/ui/tree_view.h"

#include <algorithm>

#include "platform/ui/ui_errors.h"

namespace kq::ui {

int TreeNode::Level() const {
  int level = 0;
  // A child of a top-level node passes one parent and gets 1; its own child gets 2.
  for (const TreeNode* p = parent; p; p = p->parent) ++level;
  return level;
}

const Guid& TreeView::Iid() {
  static const Guid iid = Guid::Parse("{6A0C1F30-52B1-4E0B-9D1A-3F0E1C2B7A08}");
  return iid;
}

IUnknown* TreeView::QueryInterface(const Guid& iid) {
  return iid == Iid() ? AnswerSelf() : Control::QueryInterface(iid);
}

TreeNode& TreeView::AddNode(const std::optional<std::string>& relative,
                            Relationship relationship, const std::string& key,
                            const std::string& text, int image) {
  // Both checks come before anything is changed, so a throw leaves the tree as it was.
  if (!key.empty() && FindNode(key)) throw errors::KeyNotUnique();
  TreeNode* rel = nullptr;
  if (relative) {
    rel = FindNode(*relative);
    if (!rel) throw errors::ElementNotFound();
  }

  auto node = std::make_unique<TreeNode>();
  node->key = key;
  node->text = text;
  node->image = image;

  // The sibling list the node joins and its place in it.
  std::vector<TreeNode*>* siblings = &roots_;
  size_t place = roots_.size();
  // Without a relative, Child, Next and Previous have nothing to refer to and append like Last.
  if (!rel) {
    if (relationship == Relationship::First) place = 0;
  } else {
    switch (relationship) {
      case Relationship::Child:
        node->parent = rel;
        siblings = &rel->children;
        place = siblings->size();
        break;
      case Relationship::First:
      case Relationship::Last:
      case Relationship::Next:
      case Relationship::Previous: {
        node->parent = rel->parent;
        siblings = rel->parent ? &rel->parent->children : &roots_;
        // Position of the relative among its siblings. With A, B, C and relative B it is 1, so
        // Next inserts at 2, before C, and Previous at 1, before B.
        auto at = std::find(siblings->begin(), siblings->end(), rel) - siblings->begin();
        if (relationship == Relationship::First) place = 0;
        if (relationship == Relationship::Last) place = siblings->size();
        if (relationship == Relationship::Next) place = static_cast<size_t>(at) + 1;
        if (relationship == Relationship::Previous) place = static_cast<size_t>(at);
        break;
      }
    }
  }
  // The node lives on the heap, so this pointer stays good when its owner moves into the vector
  // below.
  TreeNode* raw = node.get();
  siblings->insert(siblings->begin() + static_cast<std::ptrdiff_t>(place), raw);
  if (!key.empty()) byKey_.emplace(key, raw);
  nodes_.push_back(std::move(node));
  // Callers set a node's fields after adding it; a toolkit reads them when it draws.
  NotifyChanged();
  return *raw;
}

void TreeView::Clear() {
  // The plain pointers go before the nodes they point to are destroyed.
  selected_ = nullptr;
  roots_.clear();
  byKey_.clear();
  nodes_.clear();
  NotifyChanged();
}

TreeNode* TreeView::FindNode(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

TreeNode& TreeView::Node(const std::string& key) const {
  TreeNode* n = FindNode(key);
  if (!n) throw errors::ElementNotFound();
  return *n;
}

std::vector<TreeNode*> TreeView::Nodes() const {
  std::vector<TreeNode*> all;
  all.reserve(nodes_.size());
  for (const auto& n : nodes_) all.push_back(n.get());
  return all;
}

void TreeView::ClickNode(const std::string& key) {
  TreeNode& node = Node(key);
  // Selected before the event is raised, so a handler that asks for the selected node gets the
  // clicked one.
  selected_ = &node;
  NotifyChanged();
  NodeClick.Raise(node);
}

}  // namespace kq::ui
