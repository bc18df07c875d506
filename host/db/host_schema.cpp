/*
 * Defines the host database's tables once, as data, and turns that list into DDL for two kinds of
 * database. Small column builders feed the table builders, BuildTables puts the tables in creation
 * order, and HostTables keeps the one shared list that both SQL writers and the lookup by name
 * walk. On SQLite the keys become separate indexes with a chosen collation; on the server they
 * become primary keys inside CREATE TABLE. CreateHostSchema runs the SQLite script and needs
 * HOSTTEXT registered on its handle first, since columns and indexes refer to it.
 */
#include "host/db/host_schema.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform/ado/host_text_collation.h"

namespace kq::host {
namespace {

// Host text and NOT NULL, for columns that take part in a key: SQLite's unique indexes treat NULLs
// as distinct, so a nullable key column would let duplicates in.
ColumnDef Key(std::string name, std::string caption, int length) {
  return {std::move(name), "TEXT", true, std::move(caption), "varchar", length, true};
}
// Compares as host text like Key, but may be NULL.
ColumnDef Name(std::string name, std::string caption, int length) {
  return {std::move(name), "TEXT", true, std::move(caption), "varchar", length, false};
}
// Declares no collation, so SQLite compares these columns byte by byte.
ColumnDef Text(std::string name, std::string caption, int length) {
  return {std::move(name), "TEXT", false, std::move(caption), "varchar", length, false};
}
// The dictionary says datetime of length 8 while the column itself is declared DATE; the server
// schema passes DATE through unchanged and does not use the length.
ColumnDef Day(std::string name, std::string caption) {
  return {std::move(name), "DATE", false, std::move(caption), "datetime", 8, false};
}
ColumnDef Real(std::string name, std::string caption) {
  return {std::move(name), "REAL", false, std::move(caption), "float", 8, false};
}
ColumnDef Int(std::string name, std::string caption) {
  return {std::move(name), "INTEGER", false, std::move(caption), "int", 4, false};
}

// Who and where: the columns that the person tables and every report table share.
std::vector<ColumnDef> EmployeeColumns() {
  return {Key("EmpID", "工号", 15), Name("Employee", "姓名", 20), Name("Factory", "厂别", 30),
          Name("Dept", "部门", 30), Name("Team", "班组", 30)};
}

// Takes `a` by value, so a temporary list is extended without copying it first. The order of the
// result counts: DailyResult addresses a column by its position.
std::vector<ColumnDef> Concat(std::vector<ColumnDef> a, const std::vector<ColumnDef>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Both person tables come from here, so a column added to the common part reaches both;
// `dimission` only appends two more at the end, giving 11 columns instead of 9.
TableDef Persinfo(std::string name, bool dimission) {
  auto cols = Concat(EmployeeColumns(), {Text("Sex", "性别", 2), Name("WageType", "薪资类别", 20),
                                         Day("JoinDate", "入职日期"), Text("CardNo", "卡号", 10)});
  if (dimission)
    cols = Concat(cols, {Day("DimissionDate", "离职日期"), Text("DimissionReason", "离职原因", 50)});
  return {std::move(name), cols, {"EmpID"}};
}

// One row per employee and day. The key columns are given twice: as primaryKey they become a
// unique index in byte order, as reportKey an index in the columns' own collations, which is
// HOSTTEXT for EmpID.
TableDef DailyResult(std::string name) {
  auto cols = Concat(EmployeeColumns(),
                     {Day("WkDate", "日期"), Text("OnDuty1", "上班1", 5), Text("OffDuty1", "下班1", 5),
                      Text("OnDuty2", "上班2", 5), Text("OffDuty2", "下班2", 5),
                      Text("OnDuty3", "加班上班", 5), Text("OffDuty3", "加班下班", 5),
                      Real("WorkHours", "出勤工时"), Int("LateMinutes", "迟到分钟"),
                      Int("EarlyMinutes", "早退分钟"), Real("OTHours", "加班工时"),
                      Real("AbsentHours", "旷工工时"), Real("LeaveHours", "请假工时"),
                      Text("HoliOTName", "假日名称", 20)});
  // Day() leaves a column nullable, but this one is in the key. Index 5 is right only while
  // EmployeeColumns() returns five columns (0 to 4) and WkDate comes first after them.
  cols[5].notNull = true;  // WkDate
  return {std::move(name), cols, {"EmpID", "WkDate"}, true, {}, {"EmpID", "WkDate"}};
}

// Year and month are text, without HOSTTEXT but NOT NULL, because the monthly tables have both in
// their keys.
std::vector<ColumnDef> Period() {
  return {{"Yea", "TEXT", false, "年份", "varchar", 4, true},
          {"Mon", "TEXT", false, "月份", "varchar", 2, true}};
}

// One row per employee and month.
TableDef MonthlySummary(std::string name) {
  auto cols = Concat(Concat(EmployeeColumns(), Period()),
                     {Real("ShouldDays", "应出勤天数"), Real("WorkDays", "实出勤天数"),
                      Real("WorkHours", "出勤工时"), Int("LateTimes", "迟到次数"),
                      Int("LateMinutes", "迟到分钟"), Int("EarlyTimes", "早退次数"),
                      Int("EarlyMinutes", "早退分钟"), Real("AbsentDays", "旷工天数"),
                      Real("LeaveHours", "请假工时"), Real("OTHours", "平时加班工时"),
                      Real("WeekendOTHours", "周末加班工时"), Real("HolidayOTHours", "假日加班工时")});
  return {std::move(name), cols, {"EmpID", "Yea", "Mon"}, true, {}, {"EmpID", "Yea", "Mon"}};
}

// The wage type is part of the key, so an employee can have several rows in one month, one for
// each type. That is why it is built with Key here, though Persinfo has it as a nullable Name.
TableDef WageDetail(std::string name) {
  auto cols = Concat(Concat(EmployeeColumns(), Period()),
                     {Key("WageType", "薪资类别", 20), Real("BaseWage", "基本工资"),
                      Real("OTPay", "加班费"), Real("Allowance", "津贴"), Real("Bonus", "奖金"),
                      Real("Deduction", "扣款"), Real("Insurance", "社保"),
                      Real("Tax", "个人所得税"), Real("NetPay", "实发工资")});
  return {std::move(name), cols, {"EmpID", "Yea", "Mon", "WageType"}, true, {},
          {"EmpID", "Yea", "Mon", "WageType"}};
}

// The order of the calls is the order in which the tables are created. Tables of the same shape
// share a builder, so their columns cannot drift apart. A final `false` keeps a table's own
// columns out of TableInfo.
std::vector<TableDef> BuildTables() {
  std::vector<TableDef> t;
  t.push_back({"TableInfo",
               {Key("TableName", "表名", 50), Key("FieldName", "字段名", 50),
                Name("Info", "字段说明", 50), Text("FieldType", "字段类型", 20),
                Int("FieldLength", "字段长度"), Int("SortNo", "顺序")},
               {"TableName", "FieldName"},
               false});
  t.push_back({"Dict_Pub",
               {{"ChiID", "INTEGER", false, "编号", "int", 4, true},
                {"ParID", "INTEGER", false, "上级编号", "int", 4, true},
                {"SubItem", "TEXT", true, "名称", "varchar", 50, true},
                Int("SortNo", "顺序")},
               {"ChiID"},
               false});
  t.push_back(Persinfo("Persinfo", false));
  t.push_back(Persinfo("DimissionInfo", true));
  t.push_back(DailyResult("AttenResult"));
  t.push_back(DailyResult("DimAttenResult"));
  t.push_back(MonthlySummary("AttenSum"));
  t.push_back(MonthlySummary("DimAttenSum"));
  t.push_back(WageDetail("WageDetail"));
  t.push_back(WageDetail("DimWageDetail"));
  t.push_back({"Ex_Rest",
               {Int("ID", "编号"), Key("EmpID", "工号", 15), Day("WorkDate", "调休日期"),
                Day("RestDate", "补班日期"), Text("Remark", "备注", 50)},
               {"ID"}});
  // The monthly report asks for one employee's day; the day leads, since an index in
  // HOSTTEXT would tie every SQLite tool to the collation.
  t.back().lookupKey = {"WorkDate", "EmpID"};
  // Positions 2 and 3 are WorkDate and RestDate, which Day() made nullable. These changes go
  // through back(), so they have to stay before the next push_back.
  t.back().columns[2].notNull = true;
  t.back().columns[3].notNull = true;
  t.push_back({"HostUser",
               {Key("UserName", "用户名", 20), Text("FullName", "姓名", 20),
                {"IsAdmin", "INTEGER", false, "管理员", "int", 4, true}},
               {"UserName"},
               false});
  // Has no key at all, so no index is made and several rows for one user are accepted, even
  // identical ones.
  t.push_back({"HostUserRight",
               {Key("UserName", "用户名", 20), Key("Factory", "厂别", 30), Name("Dept", "部门", 30),
                Name("Team", "班组", 30)},
               {},
               false});
  t.push_back({"LanguageCaption",
               {Key("Project", "工程", 30), {"Tag", "INTEGER", false, "标记", "int", 4, true},
                {"LanguageType", "INTEGER", false, "语言", "int", 4, true},
                {"Caption", "TEXT", false, "标题", "varchar", 50, true}},
               {"Project", "Tag", "LanguageType"},
               false});
  return t;
}

}  // namespace

const std::vector<TableDef>& HostTables() {
  // Built on the first call and kept until the program ends, so references to the list and its
  // tables stay valid.
  static const std::vector<TableDef> tables = BuildTables();
  return tables;
}

// Matches as host text, so "atteninfo"-style differences in letter case do not matter. The
// reference points into the shared list; an unknown name throws instead of returning an empty
// table.
const TableDef& HostTable(const std::string& name) {
  for (const auto& t : HostTables())
    if (ado::CompareHostText(t.name, name) == 0) return t;
  throw std::out_of_range("no host table named " + name);
}

namespace {

// `collation` empty: each column in its own.
std::string IndexSql(const std::string& create, const std::string& name, const TableDef& t,
                     const std::vector<std::string>& columns, const std::string& collation) {
  // For the key of AttenResult this gives "CREATE UNIQUE INDEX AttenResult_Key ON AttenResult
  // (EmpID COLLATE BINARY, WkDate COLLATE BINARY);".
  std::string sql = create + name + " ON " + t.name + " (";
  for (size_t i = 0; i < columns.size(); ++i)
    sql += (i ? ", " : "") + columns[i] + (collation.empty() ? "" : " COLLATE " + collation);
  return sql + ");\n";
}

}  // namespace

// Writes each table followed directly by its indexes, at most three: _Report, _Key and _Lookup. An
// empty key list leaves its index out.
std::string HostSchemaSql() {
  std::string sql;
  for (const auto& t : HostTables()) {
    sql += "CREATE TABLE " + t.name + " (\n";
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const auto& c = t.columns[i];
      sql += "  " + c.name + " " + c.sqlType;
      // Comparisons and sorting on the column then follow host text without the query having to
      // say so.
      if (c.hostText) sql += " COLLATE " + std::string(ado::kHostTextCollation);
      if (c.notNull) sql += " NOT NULL";
      // SQLite rejects a comma after the last column, hence the test against the count.
      if (i + 1 < t.columns.size()) sql += ",";
      sql += "\n";
    }
    sql += ");\n";
    // The report key is in HOSTTEXT, so that an IN list of employees and ORDER BY EmpID
    // walk it instead of scanning and sorting the table. A tool without the collation can
    // still read the table: it comes before the byte-order key, which SQLite then prefers
    // for a plain count of the rows (of indexes equally wide, the one created last).
    // Writing to a report table does need the collation from then on.
    if (!t.reportKey.empty()) sql += IndexSql("CREATE INDEX ", t.name + "_Report", t, t.reportKey, "");
    if (!t.primaryKey.empty())
      sql += IndexSql("CREATE UNIQUE INDEX ", t.name + "_Key", t, t.primaryKey, "BINARY");
    if (!t.lookupKey.empty())
      sql += IndexSql("CREATE INDEX ", t.name + "_Lookup", t, t.lookupKey, "BINARY");
  }
  return sql;
}

// Only the primary key is carried over; the report and lookup keys produce nothing here.
std::vector<std::string> ServerSchemaStatements() {
  std::vector<std::string> statements;
  for (const auto& t : HostTables()) {
    std::string sql = "CREATE TABLE " + t.name + " (";
    for (size_t i = 0; i < t.columns.size(); ++i) {
      const auto& c = t.columns[i];
      // EmpID, TEXT of length 15, becomes VARCHAR(15). The length limits the stored text only
      // here: the SQLite declaration leaves it out.
      std::string type = c.sqlType == "TEXT"      ? "VARCHAR(" + std::to_string(c.fieldLength) + ")"
                         : c.sqlType == "REAL"    ? std::string("DOUBLE")
                         : c.sqlType == "INTEGER" ? std::string("INT")
                                                  : c.sqlType;
      sql += (i ? ", " : "") + c.name + " " + type;
      if (c.notNull) sql += " NOT NULL";
    }
    // This key compares in the table's collation, so "a1" and "A1" are duplicates on the server,
    // while the byte-order _Key index in SQLite accepts both.
    if (!t.primaryKey.empty()) {
      sql += ", PRIMARY KEY (";
      for (size_t i = 0; i < t.primaryKey.size(); ++i) sql += (i ? ", " : "") + t.primaryKey[i];
      sql += ")";
    }
    sql += ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci";
    statements.push_back(std::move(sql));
  }
  return statements;
}

// sqlite3_exec stops at the first failing statement. No transaction is opened here, so the tables
// created before it remain unless the caller has one open to roll back.
void CreateHostSchema(sqlite3* db) {
  char* error = nullptr;
  if (sqlite3_exec(db, HostSchemaSql().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message belongs to SQLite, so it is copied before being freed.
    std::string message = error ? error : "unknown SQLite error";
    sqlite3_free(error);
    throw std::runtime_error("creating the host schema: " + message);
  }
}

}  // namespace kq::host
