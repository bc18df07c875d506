#pragma once
#include <cstdint>
#include <string>

namespace kq::host {

struct DemoOptions {
  uint64_t seed = 1;
  int employeeCount = 40;  // current employees, 1 to kMostDemoEmployees; one in eight more have left
  int year = 2024;         // the month of daily results, summaries and wages
  int month = 1;
};

// Employee numbers have four digits.
inline constexpr int kMostDemoEmployees = 9999;

// Throws std::invalid_argument naming the option that is out of range (a month of 1 to 12,
// a year of 1900 to 9999, 1 to kMostDemoEmployees employees).
void CheckDemoOptions(const DemoOptions& options);

// Writes a complete host database to `path`: schema, field dictionary, tree dictionary,
// employees, a month of daily results, make-up days, summaries, wages, users, rights and
// captions. The same options always give the same content. The file is written beside
// `path` and renamed over it, so a failure leaves no half-written database. Throws
// std::runtime_error naming what failed.
void GenerateDemoDatabase(const std::string& path, const DemoOptions& options);

// The same, for a `path` where no database may be replaced: the finished file is moved in
// only if nothing is there by then, so of two processes creating one database, one keeps
// the other's. Returns whether this call's database is the one at `path`.
bool GenerateDemoDatabaseIfAbsent(const std::string& path, const DemoOptions& options);
// Writes the same content into the server database that `connectionString` names, through
// a connection that may create tables and insert: the schema (ServerSchemaStatements) and
// the rows in one transaction. A database that already holds the field dictionary is kept
// as it is (Kept). A failure removes the tables this call created and throws
// std::runtime_error with the server's message (never the connection string).
enum class ServerDemo { Written, Kept };
ServerDemo WriteDemoToServer(const std::string& connectionString, const DemoOptions& options);

}  // namespace kq::host
