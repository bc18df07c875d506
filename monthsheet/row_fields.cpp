/*
 * Resolves column names to ordinals once, so that the walk can read every row without searching by
 * name again. Reads follow the recordset's current row, so one object serves the whole walk.
 */
#include "monthsheet/row_fields.h"

#include "monthsheet/template_layout.h"
#include "platform/ado/recordset.h"
#include "platform/basic/ascii_case.h"

namespace kq::monthsheet {

// Find uses rows_, which must therefore be declared ahead of the three named columns.
RowFields::RowFields(const ado::Recordset& rows, const TemplateLayout& layout)
    : rows_(rows), empId_(Find("EmpID")), wkDate_(Find("WkDate")), holiday_(Find("HoliOTName")) {
  for (const TemplateField& field : layout.Fields) fields_.push_back(Find(field.Name));
}

RowFields::Named RowFields::Find(const std::string& name) const {
  for (int32_t i = 0; i < rows_.FieldCount(); ++i)
    if (EqualsIgnoringAsciiCase(rows_.FieldName(i), name)) return {name, i};
  // An unmatched name is kept with -1, and Read then asks the recordset by name.
  return {name, -1};
}

Variant RowFields::Read(const Named& field) const {
  return field.ordinal < 0 ? rows_.Fields(field.name) : rows_.Fields(field.ordinal);
}

Variant RowFields::Field(size_t index) const { return Read(fields_.at(index)); }
Variant RowFields::EmpID() const { return Read(empId_); }
Variant RowFields::WkDate() const { return Read(wkDate_); }
Variant RowFields::HoliOTName() const { return Read(holiday_); }

}  // namespace kq::monthsheet
