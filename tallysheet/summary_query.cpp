#include "tallysheet/summary_query.h"

#include "platform/ado/sql_literal.h"

namespace kq::tallysheet {

std::string SummaryCondition(const std::vector<std::string>& employeeIds,
                             const std::string& condition) {
  if (!condition.empty()) return condition;
  // An empty text first, so that the list is never empty.
  std::string list = "('',";
  for (const std::string& id : employeeIds) list += ado::QuoteLiteral(id) + ",";
  list.pop_back();
  return "EmpID in " + list + ")";
}

std::string SummaryQueryText(const std::string& selectList, const std::string& reportTable,
                             const std::string& condition, const std::string& yearText,
                             const std::string& monthText) {
  return "select " + selectList + "  from " + reportTable + " where " + condition +
         " And Yea=" + ado::QuoteLiteral(yearText) + " And Mon=" + ado::QuoteLiteral(monthText) +
         " ";
}

}  // namespace kq::tallysheet
