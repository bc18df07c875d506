/*
 * Writes rows straight into a SQLite file through prepared statements. The constructor opens or
 * creates the file and registers the collation; Insert builds the statement text, looks it up
 * among those already prepared and runs it with fresh values. Close ends the work and reports a
 * failure, which the destructor cannot.
 */
#include "host/db/sqlite_writer.h"

#include <stdexcept>

#include "platform/ado/host_text_collation.h"

namespace kq::host {

SqliteWriter::SqliteWriter(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. It holds the message and must
    // still be closed, in that order.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot create database " + path + ": " + message);
  }
  ado::RegisterHostTextCollation(db_);
}

SqliteWriter::~SqliteWriter() {
  // sqlite3_close refuses while statements are open, so they go first.
  for (auto& [sql, stmt] : inserts_) sqlite3_finalize(stmt);
  if (db_) sqlite3_close(db_);
}

void SqliteWriter::Fail(const std::string& what) const {
  throw std::runtime_error(path_ + ": " + what + ": " + sqlite3_errmsg(db_));
}

void SqliteWriter::Exec(const std::string& sql) {
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
}

void SqliteWriter::Insert(const std::string& table, const std::vector<std::string>& columns,
                          const std::vector<SqlValue>& values) {
  if (columns.size() != values.size())
    throw std::logic_error("insert into " + table + ": column and value counts differ");
  std::string sql = "INSERT INTO " + table + " (";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
  sql += ") VALUES (";
  for (size_t i = 0; i < columns.size(); ++i) sql += i ? ", ?" : "?";
  sql += ")";

  sqlite3_stmt* stmt = nullptr;
  for (auto& [text, prepared] : inserts_)
    if (text == sql) stmt = prepared;
  if (!stmt) {
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail(sql);
    inserts_.emplace_back(sql, stmt);
  }
  // A statement that has run must be reset before it accepts new values.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1.
    const int at = static_cast<int>(i) + 1;
    const SqlValue& v = values[i];
    if (auto* n = std::get_if<int64_t>(&v)) sqlite3_bind_int64(stmt, at, *n);
    else if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(stmt, at, *d);
    else if (auto* s = std::get_if<std::string>(&v))
      sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(stmt, at);
  }
  if (sqlite3_step(stmt) != SQLITE_DONE) Fail(sql);
}

void SqliteWriter::Close() {
  for (auto& [sql, stmt] : inserts_) sqlite3_finalize(stmt);
  inserts_.clear();
  if (db_ && sqlite3_close(db_) != SQLITE_OK) Fail("close");
  // Leaves the destructor nothing to close again.
  db_ = nullptr;
}

}  // namespace kq::host
