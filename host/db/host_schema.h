#pragma once
#include <string>
#include <vector>

struct sqlite3;

namespace kq::host {

// One column of a host table, with what the field dictionary TableInfo says about it.
struct ColumnDef {
  std::string name;
  std::string sqlType;    // SQLite declaration: TEXT, INTEGER, REAL or DATE
  bool hostText = false;  // declared COLLATE HOSTTEXT
  std::string caption;    // TableInfo.Info
  std::string fieldType;  // TableInfo.FieldType: varchar, int, float, datetime
  int fieldLength = 0;    // TableInfo.FieldLength
  bool notNull = false;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<std::string> primaryKey;
  bool inDictionary = true;  // its columns are listed in TableInfo
  // Columns of a further index for a lookup the reports make once per row they write.
  std::vector<std::string> lookupKey = {};
  // Columns of an index in the columns' own collations, for a report's query that picks
  // employees by an IN list and orders them by host text.
  std::vector<std::string> reportKey = {};
};

// Every table of the host database, in creation order.
const std::vector<TableDef>& HostTables();
const TableDef& HostTable(const std::string& name);

// CREATE TABLE statements for HostTables(), one per line group, ending in ";".
std::string HostSchemaSql();

// CREATE TABLE statements for HostTables() on a MariaDB server, one statement each: text
// as VARCHAR of the dictionary's length in utf8mb4_general_ci (letter case and trailing
// blanks ignored, as HOSTTEXT does), DATE, DOUBLE and INT, keys as primary keys.
std::vector<std::string> ServerSchemaStatements();

// Creates every table on `db`, which must have HOSTTEXT registered. Throws
// std::runtime_error with SQLite's message.
void CreateHostSchema(sqlite3* db);

}  // namespace kq::host
