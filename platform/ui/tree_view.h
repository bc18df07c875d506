#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/event.h"
#include "platform/ui/image_list.h"

namespace kq::ui {

// Where Nodes.Add puts a node relative to an existing one (the original's numbering).
enum class Relationship { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };

// One node of a tree view. Owned by its tree; pointers stay valid until the node is removed
// or the tree is cleared.
struct KQ_API TreeNode {
  std::string key;
  std::string text;
  int image = 0;  // position in the tree's image list, from 1; 0 for none
  bool expanded = false;
  TreeNode* parent = nullptr;        // nullptr for a top-level node
  std::vector<TreeNode*> children;   // in display order

  // Number of ancestors: 0 for a top-level node.
  int Level() const;
};

class KQ_API TreeView : public Control {
 public:
  static const Guid& Iid();
  static Ref<TreeView> Create() { return Ref<TreeView>::Adopt(new TreeView()); }
  IUnknown* QueryInterface(const Guid& iid) override;

  // Nodes.Add(relative, relationship, key, text, image). Without a relative the node is a
  // top-level node placed last (First puts it first). With one, `relationship` places it
  // among the relative's children (Child, and First/Last as first/last sibling) or beside
  // it (Next, Previous). An empty key is allowed, any number of times.
  // Raises RuntimeError 35602 "Key is not unique in collection" for a key already used
  // (compared exactly) and 35601 "Element not found" for an unknown relative.
  TreeNode& AddNode(const std::optional<std::string>& relative, Relationship relationship,
                    const std::string& key, const std::string& text, int image = 0);
  void Clear();
  int Count() const { return static_cast<int>(nodes_.size()); }
  // nullptr when no node has this key.
  TreeNode* FindNode(const std::string& key) const;
  // Raises 35601 "Element not found" when no node has this key.
  TreeNode& Node(const std::string& key) const;
  // All nodes in the order they were added.
  std::vector<TreeNode*> Nodes() const;
  // Top-level nodes in display order.
  const std::vector<TreeNode*>& Roots() const { return roots_; }

  TreeNode* SelectedNode() const { return selected_; }
  // The user's click on a node: selects it and raises NodeClick. Raises 35601 for an
  // unknown key.
  void ClickNode(const std::string& key);

  ImageList* Images() const { return images_.get(); }
  void SetImages(Ref<ImageList> images) { images_ = std::move(images); }

  Event<TreeNode&> NodeClick;

 private:
  TreeView() : Control(ControlKind::TreeView) {}

  std::vector<std::unique_ptr<TreeNode>> nodes_;  // in order of addition
  std::unordered_map<std::string, TreeNode*> byKey_;  // nodes with a non-empty key
  std::vector<TreeNode*> roots_;
  TreeNode* selected_ = nullptr;
  Ref<ImageList> images_;
};

}  // namespace kq::ui
