#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kq::host {

// A value the host's own tools write: null, whole, real or text.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// Where the demo generator writes its rows: a fresh SQLite file or a server database. Only
// the host's own tools write; the reports read through their read-only connection.
class HostDbWriter {
 public:
  virtual ~HostDbWriter() = default;
  // One row into `table`; throws std::runtime_error naming what failed.
  virtual void Insert(const std::string& table, const std::vector<std::string>& columns,
                      const std::vector<SqlValue>& values) = 0;
};

}  // namespace kq::host
