#pragma once
#include <string>

#include "platform/ado/connection.h"

namespace kq::ui {
class TreeView;
}

namespace kq::common {

// Query texts of the tree build. The root's caption is looked up with a blank after the
// person table's name, which the host's text comparison ignores.
std::string RootCaptionQuery(const std::string& person_table);
std::string RootIdQuery(const std::string& root_caption);
std::string ChildrenQuery(int16_t parent_id);

// Builds the organisation tree from TableInfo and Dict_Pub (tallysheet): root "Root",
// then children keyed "<parent>.<i>", depth first. Each of the three kinds of step
// reports its own failure in a box ("number,description", information icon, string 101)
// and lets its caller go on. An entry whose id is already on the path from the root is
// added but not descended into, so a dictionary that loops cannot hang the dialog.
void BuildOrgTree(ado::Connection& connection, const std::string& person_table,
                  ui::TreeView& tree);

}  // namespace kq::common
