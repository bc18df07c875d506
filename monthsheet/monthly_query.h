#pragma once
// The two queries of a monthly run: the main query, one row per employee and day of the
// period with the template's columns, and the make-up day lookup in Ex_Rest.
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/date.h"
#include "platform/basic/unknown.h"

namespace kq::ado {
class Connection;
class Recordset;
}  // namespace kq::ado

namespace kq::monthsheet {

// select WkDate,<selectList>,HoliOTName  from <table> where  EmpID in (...)  AND (WkDate
// between <q>yyyy-mm-dd<q> and <q>yyyy-mm-dd<q>) ORDER BY EmpID, WkDate, on one line; the
// blanks stand as the host's own queries wrote them.
std::string MonthlyQueryText(const std::string& selectList, const std::string& reportTable,
                             const std::vector<std::string>& employeeIds, Date begin, Date end,
                             const std::string& dateQuote);

//  Select WorkDate,RestDate From Ex_Rest Where EmpID='<id>' And WorkDate=<q>yyyy-mm-dd<q>
std::string MakeUpQueryText(const std::string& employeeId, Date day, const std::string& dateQuote);

// The exchange recorded for an employee's day: it is worked on WorkDate for RestDate.
struct MakeUpDay {
  Date WorkDate;
  Date RestDate;
};

// The first Ex_Rest row for the employee and day, or nullopt when there is none.
std::optional<MakeUpDay> FindMakeUpDay(ado::Connection& connection, const std::string& employeeId,
                                       Date day, const std::string& dateQuote);

}  // namespace kq::monthsheet
