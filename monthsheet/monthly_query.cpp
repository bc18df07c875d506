/*
 * Builds the SQL text of the main query and of the make-up lookup, and runs the lookup. Dates are
 * written as year, month and day between whatever quote text the caller passes. The main query's
 * order, by employee and then date, is what lets the block walk find each new employee by
 * comparing neighbouring rows.
 */
#include "monthsheet/monthly_query.h"

#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/ado/sql_literal.h"
#include "template/employee_list.h"

namespace kq::monthsheet {
namespace {

// With "#" as the quote, the fifth of March ends in "-03-05#".
std::string DateLiteral(Date day, const std::string& dateQuote) {
  return dateQuote + day.Format("yyyy-mm-dd") + dateQuote;
}

}  // namespace

std::string MonthlyQueryText(const std::string& selectList, const std::string& reportTable,
                             const std::vector<std::string>& employeeIds, Date begin, Date end,
                             const std::string& dateQuote) {
  // The template's columns stand between two fixed ones, so selectList must name at least one
  // column; an empty list would leave two commas in a row.
  return "select WkDate," + selectList + ",HoliOTName  from " + reportTable +
         " where  EmpID in " + common::EmployeeListText(employeeIds) + " " +
         " AND (WkDate between " + DateLiteral(begin, dateQuote) + " and " +
         DateLiteral(end, dateQuote) + ") ORDER BY EmpID, WkDate";
}

std::string MakeUpQueryText(const std::string& employeeId, Date day,
                            const std::string& dateQuote) {
  return " Select WorkDate,RestDate From Ex_Rest Where EmpID=" + ado::QuoteLiteral(employeeId) +
         " And WorkDate=" + DateLiteral(day, dateQuote);
}

std::optional<MakeUpDay> FindMakeUpDay(ado::Connection& connection, const std::string& employeeId,
                                       Date day, const std::string& dateQuote) {
  Ref<ado::Recordset> rows = connection.Execute(MakeUpQueryText(employeeId, day, dateQuote));
  // A day without an exchange is an ordinary case, so it gives nullopt and the note simply goes
  // without that part.
  if (rows->RecordCount() <= 0) return std::nullopt;
  return MakeUpDay{rows->Fields("WorkDate").ToDate(), rows->Fields("RestDate").ToDate()};
}

}  // namespace kq::monthsheet
