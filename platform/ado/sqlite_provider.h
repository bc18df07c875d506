#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/provider.h"

struct sqlite3;

namespace kq::ado {

// The embedded provider: a SQLite database file, opened without ever creating it, with the
// HOSTTEXT collation registered.
class SqliteProvider final : public Provider {
 public:
  // Raises RuntimeError AdoError::kOpenFailed when `path` is not an existing database file.
  SqliteProvider(const std::string& path, bool readOnly);
  ~SqliteProvider() override;
  SqliteProvider(const SqliteProvider&) = delete;
  SqliteProvider& operator=(const SqliteProvider&) = delete;

  std::unique_ptr<ResultTable> Execute(const std::string& commandText,
                                       const std::vector<std::string>& parameters) override;

 private:
  sqlite3* db_ = nullptr;  // owned; closed by the destructor
};

}  // namespace kq::ado
