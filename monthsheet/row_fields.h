#pragma once
// The values the fill reads from a row of the main query, by the names the template gives
// them. The names are matched once per run, as Recordset::Fields(name) matches them (the
// first field of that name, ASCII letter case ignored); a name the result lacks raises that
// lookup's error when it is read.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/basic/variant.h"

namespace kq::ado {
class Recordset;
}

namespace kq::monthsheet {

struct TemplateLayout;

class RowFields {
 public:
  RowFields(const ado::Recordset& rows, const TemplateLayout& layout);

  // The current row's value of layout.Fields[index].
  Variant Field(size_t index) const;
  Variant EmpID() const;
  Variant WkDate() const;
  Variant HoliOTName() const;

 private:
  struct Named {
    std::string name;
    int32_t ordinal;  // -1 when the result has no such field
  };
  Named Find(const std::string& name) const;
  Variant Read(const Named& field) const;

  const ado::Recordset& rows_;
  std::vector<Named> fields_;  // as layout.Fields
  Named empId_, wkDate_, holiday_;
};

}  // namespace kq::monthsheet
