#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "host/db/host_db_writer.h"

namespace kq::host {

// The generator's read-write handle on a fresh database file, with HOSTTEXT registered.
class SqliteWriter final : public HostDbWriter {
 public:
  explicit SqliteWriter(const std::string& path);
  ~SqliteWriter() override;
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  sqlite3* handle() const { return db_; }
  void Exec(const std::string& sql);
  // INSERT INTO table (columns...) VALUES (?...), prepared once per table and reused.
  void Insert(const std::string& table, const std::vector<std::string>& columns,
              const std::vector<SqlValue>& values) override;
  void Close();

 private:
  [[noreturn]] void Fail(const std::string& what) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  // Prepared inserts by their text.
  std::vector<std::pair<std::string, sqlite3_stmt*>> inserts_;
};

}  // namespace kq::host
