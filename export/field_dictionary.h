#pragma once
#include <string>

#include "platform/basic/checked_int.h"

namespace kq::ado {
class Connection;
}

namespace kq::common {

// Lookups in the host's field dictionary TableInfo, on the context's connection unless one
// is given. Neither shows a message: a failure ends the lookup quietly.

// The column of `tableName` whose caption (Info) is `caption`, or "" when there is none.
// On a hit the outputs take the row's FieldType and FieldLength, in that order; a failure
// part-way leaves what was already written (a FieldLength that is no 16-bit number leaves
// `fieldLength` as it was). An empty table name finds nothing and touches neither output.
std::string LookupField(const std::string& caption, std::string& fieldType, Int16& fieldLength,
                        const std::string& tableName);
std::string LookupField(ado::Connection& connection, const std::string& caption,
                        std::string& fieldType, Int16& fieldLength, const std::string& tableName);

// Whether TableInfo lists the column `fieldName` for `tableName`; false on any failure.
bool TableHasField(const std::string& fieldName, const std::string& tableName);
bool TableHasField(ado::Connection& connection, const std::string& fieldName,
                   const std::string& tableName);

}  // namespace kq::common
