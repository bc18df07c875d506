#pragma once
#include <string>
#include <vector>

#include "host/db/host_db_writer.h"
#include "platform/ado/connection.h"

namespace kq::host {

// The generator's writer on a server database, through a connection that may write. Rows
// are gathered per table and sent as INSERTs of many rows; every value goes in as a literal
// (text through QuoteLiteral, which the server's session reads without backslash escapes).
class ServerWriter final : public HostDbWriter {
 public:
  explicit ServerWriter(ado::Connection& connection) : connection_(connection) {}

  void Insert(const std::string& table, const std::vector<std::string>& columns,
              const std::vector<SqlValue>& values) override;
  // Sends every row still gathered. Throws std::runtime_error with the server's message.
  void Flush();

 private:
  struct Batch {
    std::string head;  // INSERT INTO table (columns) VALUES
    std::string rows;  // (...),(...)
    int count = 0;
  };
  void Send(Batch& batch);

  ado::Connection& connection_;
  std::vector<Batch> batches_;
};

}  // namespace kq::host
