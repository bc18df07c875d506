#pragma once
#include <string>

#include "module/flavour.h"

namespace kq::common {

// Query texts on the person table. Every name or typed text goes in as a string literal
// with its single quotes doubled, so no value can change the statement around it.

// The person-table condition of a tree node at `level` (number of "." in its key);
// `node`, `parent`, `grandparent` are the texts of the node and its ancestors as far as
// the level needs them. Level 0 gives " Factory=Factory"; level 4 or more gives "".
std::string NodeCondition(int level, const std::string& node, const std::string& parent,
                          const std::string& grandparent);

// The node click's query. tallysheet adds the wage-type clause for a non-blank wage type
// and its order; monthsheet leaves the order to the host.
std::string NodeQuery(Flavour flavour, const std::string& person_table,
                      const std::string& condition, const std::string& wage_type);

// The search by number and name (both already trimmed, at least one not empty).
// monthsheet matches the number exactly on PersInfo; tallysheet matches it as a part on
// the context's person table. The name is always matched as a part.
std::string SearchQuery(Flavour flavour, const std::string& person_table,
                        const std::string& number, const std::string& name);

// The wage types: children of the dictionary entry that captions the person table's
// column WageType.
std::string WageTypeQuery(const std::string& person_table);

}  // namespace kq::common
