#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kq::host {

// A value bound into a statement of the host's own writer: null, whole, real or text.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// The generator's read-write handle on a fresh database file, with HOSTTEXT registered.
// Only the host's own tools write; the reports read through their read-only connection.
class SqliteWriter {
 public:
  explicit SqliteWriter(const std::string& path);
  ~SqliteWriter();
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  sqlite3* handle() const { return db_; }
  void Exec(const std::string& sql);
  // INSERT INTO table (columns...) VALUES (?...), prepared once per table and reused.
  void Insert(const std::string& table, const std::vector<std::string>& columns,
              const std::vector<SqlValue>& values);
  void Close();

 private:
  [[noreturn]] void Fail(const std::string& what) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  // Prepared inserts by their text.
  std::vector<std::pair<std::string, sqlite3_stmt*>> inserts_;
};

}  // namespace kq::host
