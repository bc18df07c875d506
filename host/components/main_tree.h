#pragma once
#include <string>

#include "platform/ado/connection.h"
#include "platform/ui/tree_view.h"

namespace kq::host {

// Replaces the nodes of `tree` with the organisation that `user` may see: the root "Root"
// (text: the caption TableInfo gives Persinfo.Factory; first image; expanded), then factories
// "Root.i" (expanded), departments "Root.i.j" and teams "Root.i.j.k" (second image), each
// numbered from 0 in the order of their names. Raises 70 for a user the host does not know.
void FillMainTree(ado::Connection& connection, ui::TreeView& tree, const std::string& user);

}  // namespace kq::host
