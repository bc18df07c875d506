#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/ado/statement_cache.h"

struct sqlite3;

namespace kq::ado {

// The embedded provider: a SQLite database file, opened without ever creating it, with the
// HOSTTEXT collation registered.
class SqliteProvider final : public Provider {
 public:
  // Raises RuntimeError AdoError::kOpenFailed when `path` is not an existing database file.
  // A statement that finds the file locked by another connection retries for up to
  // `busyTimeoutMs` before it fails with AdoError::kDatabaseBusy.
  SqliteProvider(const std::string& path, bool readOnly, int busyTimeoutMs = kBusyTimeoutMs);
  static constexpr int kBusyTimeoutMs = 5000;
  ~SqliteProvider() override;
  SqliteProvider(const SqliteProvider&) = delete;
  SqliteProvider& operator=(const SqliteProvider&) = delete;

  std::unique_ptr<ResultTable> Execute(const std::string& commandText,
                                       const std::vector<std::string>& parameters,
                                       size_t mostRows) override;
  // A read transaction, when no transaction is open: every statement outside one takes and
  // gives back the file's lock, a few system calls that cost more than a small query.
  void BeginReadSnapshot() override;
  void EndReadSnapshot() override;

 private:
  sqlite3* db_ = nullptr;  // owned; closed by the destructor
  int busyTimeoutMs_;      // how long a locked file is waited for
  StatementCache statements_;  // of db_; emptied before db_ closes
  int snapshotDepth_ = 0;      // snapshots begun and not ended; only the outermost acts
  bool snapshotBegan_ = false;  // the outermost snapshot began a transaction
};

}  // namespace kq::ado
