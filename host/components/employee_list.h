#pragma once
#include <cstdint>
#include <string>

#include "platform/ado/connection.h"
#include "platform/ui/list_box.h"

namespace kq::host {

// Blanks between an employee number and the name at the least; the plug-ins find the
// number in front of the first run of five.
inline constexpr int kMinEntryBlanks = 5;

// "number", blanks, "name": the numbers padded to `numberWidth` characters so that the
// names line up, then max(blanks, kMinEntryBlanks) blanks more.
std::string FormatEmployeeEntry(const std::string& number, const std::string& name,
                                int numberWidth, int blanks);

struct EmployeeListResult {
  std::string status;  // for the dialog's status bar
  int32_t count = 0;   // entries listed
};

// Runs `query` (rows with EmpID and Employee), keeps the people that `user` may see, and
// replaces the entries of `list` with them in the query's order. Raises 70 for a user the
// host does not know and the database's error for a query it rejects; the list is left as it
// was when anything fails.
EmployeeListResult FillEmployeeList(ado::Connection& connection, const std::string& query,
                                    const std::string& user, ui::ListBox& list, int blanks,
                                    bool isDimission);

}  // namespace kq::host
