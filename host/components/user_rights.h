#pragma once
#include <string>
#include <vector>

#include "platform/ado/connection.h"

namespace kq::host {

// One organisational unit that people belong to: Factory, Dept, Team of the person tables
// (a missing dept or team is empty text).
struct OrgUnit {
  std::string factory, dept, team;
  bool operator==(const OrgUnit&) const = default;
};

// What one host user may see, from HostUser and HostUserRight. An administrator sees every
// person; anyone else sees the people whose unit one of their rights covers: a right names a
// factory, and optionally a department of it, and optionally a team of that department.
class UserRights {
 public:
  // Raises 70 "Permission denied" naming the user when HostUser does not know them.
  static UserRights Load(ado::Connection& connection, const std::string& user);

  bool IsAdmin() const { return admin_; }
  bool Covers(const OrgUnit& unit) const;
  // The distinct units of Persinfo and DimissionInfo that this user may see, ordered by
  // factory, department and team; people without a factory belong to no unit.
  std::vector<OrgUnit> VisibleUnits(ado::Connection& connection) const;

 private:
  struct Right {
    std::string factory, dept, team;  // empty dept / team: the whole factory / department
  };
  bool admin_ = false;
  std::vector<Right> rights_;
};

}  // namespace kq::host
