/*
 * Builds an SQL list; opening with an empty literal lets each number simply follow a comma.
 */
#include "template/employee_list.h"

#include "platform/ado/sql_literal.h"

namespace kq::common {

std::string EmployeeListText(const std::vector<std::string>& employeeIds) {
  std::string list = "(''";
  for (const std::string& id : employeeIds) list += "," + ado::QuoteLiteral(id);
  return list + ")";
}

}  // namespace kq::common
