#pragma once
#include "platform/ado/connection.h"
#include "platform/basic/unknown.h"

namespace kq::ado {

// While it lives, the queries of `connection` read one state of the database, as a single
// query does, and start faster: a run that sends many small queries holds one. Writers of
// other processes wait meanwhile, as they wait for a long query. Does nothing when a
// transaction is open already or the provider has no use for it. Meant for runs that only
// read; a write meanwhile is committed at its end.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Connection& connection) : connection_(Ref<Connection>::Share(&connection)) {
    connection_->BeginReadSnapshot();
  }
  ~ReadSnapshot() { connection_->EndReadSnapshot(); }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  Ref<Connection> connection_;  // kept open for the end
};

}  // namespace kq::ado
