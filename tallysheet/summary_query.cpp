#include "tallysheet/summary_query.h"

#include "platform/ado/sql_literal.h"
#include "template/employee_list.h"

namespace kq::tallysheet {

std::string SummaryCondition(const std::vector<std::string>& employeeIds,
                             const std::string& condition) {
  if (!condition.empty()) return condition;
  return "EmpID in " + common::EmployeeListText(employeeIds);
}

std::string SummaryQueryText(const std::string& selectList, const std::string& reportTable,
                             const std::string& condition, const std::string& yearText,
                             const std::string& monthText) {
  return "select " + selectList + "  from " + reportTable + " where " + condition +
         " And Yea=" + ado::QuoteLiteral(yearText) + " And Mon=" + ado::QuoteLiteral(monthText) +
         " ";
}

}  // namespace kq::tallysheet
