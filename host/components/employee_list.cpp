/*
 * Fills the dialog's employee list with the people a user may see. FillEmployeeList loads the
 * user's rights, runs the caller's query, filters its rows by organisational unit unless the user
 * is an administrator, and only then formats the entries, since the padding depends on the longest
 * number kept.
 */
#include "host/components/employee_list.h"

#include <algorithm>
#include <map>
#include <vector>

#include "host/components/user_rights.h"
#include "platform/ado/host_text_collation.h"
#include "platform/basic/text.h"

namespace kq::host {
namespace {

// Orders map keys by the host's text collation, so numbers that it treats as equal share one entry
// and find each other in lookups.
struct HostTextLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return ado::CompareHostText(a, b) < 0;
  }
};

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

// Every person's unit, current and former, by number.
std::map<std::string, OrgUnit, HostTextLess> UnitsByNumber(ado::Connection& connection) {
  auto r = connection.Execute(
      "SELECT EmpID, Factory, Dept, Team FROM Persinfo "
      "UNION ALL SELECT EmpID, Factory, Dept, Team FROM DimissionInfo");
  std::map<std::string, OrgUnit, HostTextLess> units;
  for (; !r->Eof(); r->MoveNext())
    units.emplace(Text(r->Fields("EmpID")),
                  OrgUnit{Text(r->Fields("Factory")), Text(r->Fields("Dept")),
                          Text(r->Fields("Team"))});
  return units;
}

}  // namespace

std::string FormatEmployeeEntry(const std::string& number, const std::string& name,
                                int numberWidth, int blanks) {
  // With width 6, number "A12" and blanks 2, the padding is 3 + 5 = 8. A number longer than the
  // width adds no negative padding.
  int pad = std::max(0, numberWidth - Len(number)) + std::max(blanks, kMinEntryBlanks);
  return number + std::string(static_cast<size_t>(pad), ' ') + name;
}

EmployeeListResult FillEmployeeList(ado::Connection& connection, const std::string& query,
                                    const std::string& user, ui::ListBox& list, int blanks,
                                    bool isDimission) {
  const UserRights rights = UserRights::Load(connection, user);
  auto rows = connection.Execute(query);
  std::map<std::string, OrgUnit, HostTextLess> units;
  if (!rights.IsAdmin()) units = UnitsByNumber(connection);

  std::vector<std::pair<std::string, std::string>> people;
  int width = 0;
  for (; !rows->Eof(); rows->MoveNext()) {
    Variant id = rows->Fields("EmpID");
    if (id.IsNull()) continue;
    std::string number = id.ToString();
    if (!rights.IsAdmin()) {
      auto unit = units.find(number);
      // Someone without a unit record is left out, because no right can be checked for them.
      if (unit == units.end() || !rights.Covers(unit->second)) continue;
    }
    width = std::max(width, static_cast<int>(Len(number)));
    people.emplace_back(std::move(number), Text(rows->Fields("Employee")));
  }

  // The old entries go only after all rows have been read, so a failing query or conversion leaves
  // the list untouched.
  list.Clear();
  for (const auto& [number, name] : people)
    list.AddItem(FormatEmployeeEntry(number, name, width, blanks));
  return {isDimission ? "离职人员" : "在职人员", static_cast<int32_t>(people.size())};
}

}  // namespace kq::host
