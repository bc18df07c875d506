#pragma once
#include <string>

#include "module/flavour.h"
#include "platform/basic/date.h"

namespace kq::common {

// The person table a report reads and whether it covers employees who have left, from the
// host's report table name (letter case ignored): monthsheet only for exactly
// "dimattenresult", tallysheet for any name beginning with "dim".
struct PersonTableChoice {
  std::string PersonTable;  // "Persinfo" or "DimissionInfo"
  bool IsDimission = false;
};
PersonTableChoice ChoosePersonTable(Flavour flavour, const std::string& report_table);

// The date the dialog opens on: the host's reference date unchanged (time of day kept),
// or, when it is the zero date, the first day of `now`'s month at 00:00.
Date ChoosePeriodDate(Date reference, Date now);

// SQL date-literal delimiter for a connection string: "#" for Jet, "'" for SQL Server, for
// the embedded SQLite provider and for the MariaDB server; any other provider keeps
// `current`.
std::string DateQuoteFor(const std::string& connection_string, const std::string& current);

}  // namespace kq::common
