/*
 * Runs an SQL script over a SQLite connection of its own, opened and closed within the call, and
 * turns a failure into an exception that quotes the script.
 */
#include "tests/tallysheet/summary_fixture.h"

#include <sqlite3.h>

#include <stdexcept>

namespace kq::testing {

void SummaryTest::Sql(const std::string& sql) const {
  sqlite3* db = nullptr;
  if (sqlite3_open(databasePath.c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("cannot open " + databasePath);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // Copied before sqlite3_free releases the buffer; the pointer stays null on success.
  const std::string error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(error + " in " + sql);
}

}  // namespace kq::testing
