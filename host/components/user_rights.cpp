/*
 * Loads a user's rights once and then decides in memory which organisational units they cover.
 * VisibleUnits reads the units of current and former people and passes each through Covers, which
 * compares names by the host's text collation rather than byte by byte.
 */
#include "host/components/user_rights.h"

#include "platform/ado/host_text_collation.h"
#include "platform/basic/runtime_error.h"

namespace kq::host {
namespace {

std::string Text(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }
bool Same(const std::string& a, const std::string& b) { return ado::CompareHostText(a, b) == 0; }

}  // namespace

UserRights UserRights::Load(ado::Connection& connection, const std::string& user) {
  auto found = connection.Execute("SELECT IsAdmin FROM HostUser WHERE UserName = ?", {user});
  if (found->RecordCount() < 1)
    throw RuntimeError(ErrorNumber::kPermissionDenied,
                       "Permission denied: the host has no user \"" + user + "\"");
  UserRights r;
  r.admin_ = found->Fields("IsAdmin").ToInt32() != 0;
  auto rights =
      connection.Execute("SELECT Factory, Dept, Team FROM HostUserRight WHERE UserName = ?", {user});
  for (; !rights->Eof(); rights->MoveNext())
    r.rights_.push_back({Text(rights->Fields("Factory")), Text(rights->Fields("Dept")),
                         Text(rights->Fields("Team"))});
  return r;
}

bool UserRights::Covers(const OrgUnit& unit) const {
  if (admin_) return true;
  // A unit without a factory is covered for administrators only.
  if (unit.factory.empty()) return false;
  for (const auto& r : rights_) {
    if (!Same(r.factory, unit.factory)) continue;
    // An empty field in the right matches anything: 二厂/生产部 with no team covers 二厂/生产部/注塑组 but not
    // 二厂/仓储部/收货组.
    if (!r.dept.empty() && !Same(r.dept, unit.dept)) continue;
    if (!r.team.empty() && !Same(r.team, unit.team)) continue;
    return true;
  }
  return false;
}

std::vector<OrgUnit> UserRights::VisibleUnits(ado::Connection& connection) const {
  auto units = connection.Execute(
      "SELECT Factory, Dept, Team FROM Persinfo WHERE Factory IS NOT NULL AND Factory <> '' "
      "UNION SELECT Factory, Dept, Team FROM DimissionInfo "
      "WHERE Factory IS NOT NULL AND Factory <> '' ORDER BY 1, 2, 3");
  std::vector<OrgUnit> visible;
  for (; !units->Eof(); units->MoveNext()) {
    OrgUnit u{Text(units->Fields("Factory")), Text(units->Fields("Dept")),
              Text(units->Fields("Team"))};
    // UNION treats a null and an empty team as different rows, but Text makes them equal, so a
    // unit that repeats the last one kept is dropped.
    if (Covers(u) && (visible.empty() || !(visible.back() == u))) visible.push_back(u);
  }
  return visible;
}

}  // namespace kq::host
