#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/basic/api.h"
#include "platform/basic/ref_counted.h"
#include "platform/basic/unknown.h"

namespace kq::ado {

class Provider;

// The host's database connection. Passed around as an object inside a kq::Variant and
// recovered with kq::QueryAs<Connection>.
//
// Providers: "Provider=SQLite;Data Source=PATH", the embedded default. The file must exist
// (it is never created); the HOSTTEXT collation (host_text_collation.h) is registered on it.
// "Provider=MariaDB;..." a MariaDB server (mariadb_provider.h).
//
// A command text is one statement: blanks and one ";" may follow it, anything else is
// refused before anything runs. Failures are RuntimeError with the numbers of ado_error.h;
// a command the database rejects raises AdoError::kCommandFailed (-2147217900) with the
// database's own message as description.
class KQ_API Connection : public RefCounted<IUnknown> {
 public:
  static const Guid& Iid();
  // A closed connection.
  static Ref<Connection> Create();

  // Raises kProviderNotFound (3706) naming an unknown or missing provider, kOpenFailed for a
  // data source that is missing, not a database or not given, kObjectOpen when open already.
  // `readOnly` makes every write fail with the database's message.
  void Open(const std::string& connectionString, bool readOnly);
  // As given to Open less its Password entry; empty before.
  const std::string& ConnectionString() const;
  bool IsOpen() const;

  // Runs the command and returns all its rows (an empty set for a command that returns
  // none). Raises kObjectClosed (3704) on a closed connection.
  Ref<Recordset> Execute(const std::string& commandText);
  // The same, with the `?` markers of the text bound in order to `parameters` as text values.
  // The number of values must match the markers (kParameterMismatch otherwise).
  Ref<Recordset> Execute(const std::string& commandText,
                         const std::vector<std::string>& parameters);
  // The same, with only the first `maxRecords` rows read when the command returns more (ADO's
  // MaxRecords): a caller that refuses more than so many rows learns it without reading them
  // all. Raises 5 (Invalid procedure call or argument) for a `maxRecords` below 1.
  Ref<Recordset> ExecuteAtMost(const std::string& commandText, int32_t maxRecords);
  // Closes the data source; record sets already returned stay readable. Closing a closed
  // connection does nothing.
  void Close();

  // See ReadSnapshot, which calls these. Both do nothing on a closed connection.
  void BeginReadSnapshot();
  void EndReadSnapshot();

  IUnknown* QueryInterface(const Guid& iid) override;

 private:
  Connection();
  ~Connection() override;
  // Raises kObjectClosed when closed.
  void RequireOpen() const;

  std::unique_ptr<Provider> provider_;  // null while closed
  std::string connectionString_;
};

}  // namespace kq::ado
