/*
 * Builds the SQL text of the summary report: a condition on the records, the query for the values
 * and a count.
 */
#include "tallysheet/summary_query.h"

#include "platform/ado/sql_literal.h"
#include "template/employee_list.h"

namespace kq::tallysheet {

std::string SummaryCondition(const std::vector<std::string>& employeeIds,
                             const std::string& condition) {
  if (!condition.empty()) return condition;
  return "EmpID in " + common::EmployeeListText(employeeIds);
}

namespace {

// Shared by both queries, so that the count covers the same records as the report. For table T,
// condition C, year 2024 and month 03 it gives "  from T where C And Yea='2024' And Mon='03' ".
std::string FromAndWhere(const std::string& reportTable, const std::string& condition,
                         const std::string& yearText, const std::string& monthText) {
  return "  from " + reportTable + " where " + condition + " And Yea=" +
         ado::QuoteLiteral(yearText) + " And Mon=" + ado::QuoteLiteral(monthText) + " ";
}

}  // namespace

std::string SummaryQueryText(const std::string& selectList, const std::string& reportTable,
                             const std::string& condition, const std::string& yearText,
                             const std::string& monthText) {
  // The select list must come without a trailing comma; ScanSummaryPlaceholders removes it.
  return "select " + selectList + FromAndWhere(reportTable, condition, yearText, monthText);
}

std::string SummaryCountText(const std::string& reportTable, const std::string& condition,
                             const std::string& yearText, const std::string& monthText) {
  // ExportSummaryReport reads the result by the name n.
  return "select count(*) AS n" + FromAndWhere(reportTable, condition, yearText, monthText);
}

}  // namespace kq::tallysheet
