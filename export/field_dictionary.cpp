#include "export/field_dictionary.h"

#include "module/report_context.h"
#include "platform/ado/ado_error.h"
#include "platform/ado/connection.h"
#include "platform/basic/runtime_error.h"

namespace kq::common {
namespace {

// Captions come from workbooks that users write, so both values travel as parameters.
constexpr const char* kLookupQuery =
    "SELECT FieldName, FieldType, FieldLength FROM TableInfo "
    "WHERE (TableName = ?) AND (Info = ?)";

// The table name comes from the host's call; it is bound like the caption rather than
// pasted between quotes.
constexpr const char* kHasFieldQuery =
    "SELECT  FieldName From TableInfo  WHERE (TableName = ?) AND (FieldName = ?)";

std::string TextOrEmpty(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

}  // namespace

std::string LookupField(ado::Connection& connection, const std::string& caption,
                        std::string& fieldType, Int16& fieldLength, const std::string& tableName) {
  std::string result;
  if (tableName.empty()) return result;
  try {
    Ref<ado::Recordset> rs = connection.Execute(kLookupQuery, {tableName, caption});
    if (rs->RecordCount() > 0) {
      result = TextOrEmpty(rs->Fields("FieldName"));
      fieldType = TextOrEmpty(rs->Fields("FieldType"));
      fieldLength = Int16(rs->Fields("FieldLength").ToInt16());
    }
  } catch (const RuntimeError& e) {
    // A database that cannot answer is no answer about the caption.
    if (ado::IsDatabaseUnavailable(e)) throw;
  }
  return result;
}

std::string LookupField(const std::string& caption, std::string& fieldType, Int16& fieldLength,
                        const std::string& tableName) {
  Ref<ado::Connection> connection = Context().Connection;
  if (!connection) return std::string();
  return LookupField(*connection, caption, fieldType, fieldLength, tableName);
}

bool TableHasField(ado::Connection& connection, const std::string& fieldName,
                   const std::string& tableName) {
  try {
    return connection.Execute(kHasFieldQuery, {tableName, fieldName})->RecordCount() > 0;
  } catch (const RuntimeError& e) {
    if (ado::IsDatabaseUnavailable(e)) throw;
    return false;
  }
}

bool TableHasField(const std::string& fieldName, const std::string& tableName) {
  Ref<ado::Connection> connection = Context().Connection;
  return connection && TableHasField(*connection, fieldName, tableName);
}

}  // namespace kq::common
