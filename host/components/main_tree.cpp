/*
 * Builds the organisation tree from a user's visible units in a single pass. It relies on their
 * sort order: a node is opened when a unit's factory or department differs from the previous
 * unit's. The queries run before the tree is cleared, so if one throws, the old nodes stay.
 */
#include "host/components/main_tree.h"

#include "host/components/user_rights.h"

namespace kq::host {
namespace {

constexpr int kRootImage = 1;
constexpr int kNodeImage = 2;

std::string RootCaption(ado::Connection& connection) {
  auto r = connection.Execute(
      "SELECT Info FROM TableInfo WHERE TableName = 'Persinfo' AND FieldName = 'Factory'");
  if (r->RecordCount() > 0 && !r->Fields("Info").IsNull()) return r->Fields("Info").ToString();
  return "Root";
}

}  // namespace

void FillMainTree(ado::Connection& connection, ui::TreeView& tree, const std::string& user) {
  const UserRights rights = UserRights::Load(connection, user);
  const auto units = rights.VisibleUnits(connection);
  const std::string caption = RootCaption(connection);

  tree.Clear();
  tree.AddNode(std::nullopt, ui::Relationship::Last, "Root", caption, kRootImage).expanded = true;
  std::string factoryKey, deptKey;
  int factories = 0, depts = 0, teams = 0;
  const OrgUnit* previous = nullptr;
  for (const auto& u : units) {
    bool newFactory = !previous || previous->factory != u.factory;
    if (newFactory) {
      factoryKey = "Root." + std::to_string(factories++);
      tree.AddNode("Root", ui::Relationship::Child, factoryKey, u.factory, kNodeImage).expanded =
          true;
      depts = 0;
    }
    // A new factory forces a new department, even if both departments share a name.
    bool newDept = newFactory || previous->dept != u.dept;
    // A unit without a department adds at most its factory node; previous must still advance, or
    // the next unit would open that factory again.
    if (u.dept.empty()) {
      previous = &u;
      continue;
    }
    if (newDept) {
      deptKey = factoryKey + "." + std::to_string(depts++);
      tree.AddNode(factoryKey, ui::Relationship::Child, deptKey, u.dept, kNodeImage);
      teams = 0;
    }
    if (!u.team.empty())
      tree.AddNode(deptKey, ui::Relationship::Child, deptKey + "." + std::to_string(teams++),
                   u.team, kNodeImage);
    previous = &u;
  }
}

}  // namespace kq::host
