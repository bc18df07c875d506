/*
 * Keeps a database connection behind one reference-counted object. Open parses the connection
 * string, chooses a provider by its Provider entry and keeps it in provider_; a null provider_ is
 * the closed state that the other methods test. Commands pass to the provider, whose result table
 * is wrapped in a Recordset. What differs between databases stays in the providers, so this code
 * holds the shared rules on open state, row limits and the stored string.
 */
#include "platform/ado/connection.h"

#include <charconv>
#include <limits>

#include "platform/ado/ado_error.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/mariadb_provider.h"
#include "platform/ado/provider.h"
#include "platform/ado/result_table.h"
#include "platform/ado/sqlite_provider.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

// {0FA44F11-7EF3-405B-A375-4D5C99BE257B}
constexpr Guid kConnectionIid{{0x0F, 0xA4, 0x4F, 0x11, 0x7E, 0xF3, 0x40, 0x5B, 0xA3, 0x75, 0x4D,
                               0x5C, 0x99, 0xBE, 0x25, 0x7B}};

// "Busy Timeout": how many milliseconds a statement waits for another program's lock.
int BusyTimeoutMs(const ado::ConnectionString& parts) {
  const std::optional<std::string> text = parts.Find("Busy Timeout");
  if (!text) return SqliteProvider::kBusyTimeoutMs;
  int value = -1;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole text must be a number: 5000 and 0 pass, while 5000ms stops at the m, an empty text
  // has no digits and -1 is below zero, so those three are refused.
  if (ec != std::errc() || end != text->data() + text->size() || value < 0)
    throw RuntimeError(AdoError::kOpenFailed,
                       "The connection string's Busy Timeout '" + *text +
                           "' is not a number of milliseconds.");
  return value;
}

std::unique_ptr<Provider> OpenProvider(const ado::ConnectionString& parts, bool readOnly) {
  const std::optional<std::string> provider = parts.Find("Provider");
  if (!provider || provider->empty())
    throw RuntimeError(AdoError::kProviderNotFound,
                       "Provider cannot be found: the connection string names no Provider.");
  // Taken before the Data Source check, because a MariaDB string names a Server or a Socket
  // instead.
  if (EqualsIgnoringAsciiCase(*provider, "MariaDB")) return OpenMariaDbProvider(parts, readOnly);
  if (!EqualsIgnoringAsciiCase(*provider, "SQLite"))
    throw RuntimeError(AdoError::kProviderNotFound,
                       "Provider cannot be found: '" + *provider +
                           "' is not a provider of this system (known: SQLite, MariaDB).");
  const std::optional<std::string> source = parts.Find("Data Source");
  if (!source || source->empty())
    throw RuntimeError(AdoError::kOpenFailed, "The connection string names no Data Source.");
  return std::make_unique<SqliteProvider>(*source, readOnly, BusyTimeoutMs(parts));
}

}  // namespace

const Guid& Connection::Iid() { return kConnectionIid; }

Ref<Connection> Connection::Create() { return Ref<Connection>::Adopt(new Connection()); }

// Defined here, where provider.h is included: the header only declares Provider, and destroying
// the unique_ptr needs the complete type.
Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::Open(const std::string& connectionString, bool readOnly) {
  if (provider_)
    throw RuntimeError(AdoError::kObjectOpen, "Operation is not allowed when the object is open.");
  const auto parts = ado::ConnectionString::Parse(connectionString);
  // If this throws, provider_ stays null and the stored string is unchanged, so the object is
  // still closed and Open can be called again.
  provider_ = OpenProvider(parts, readOnly);
  // As ADO does unless told to persist security information: once open, the password is
  // needed no more and is not shown to whoever reads the connection string.
  connectionString_ = parts.TextWithout("Password");
}

const std::string& Connection::ConnectionString() const { return connectionString_; }

bool Connection::IsOpen() const { return provider_ != nullptr; }

Ref<Recordset> Connection::Execute(const std::string& commandText) {
  return Execute(commandText, {});
}

Ref<Recordset> Connection::Execute(const std::string& commandText,
                                   const std::vector<std::string>& parameters) {
  RequireOpen();
  return Recordset::FromTable(
      provider_->Execute(commandText, parameters, std::numeric_limits<size_t>::max()));
}

Ref<Recordset> Connection::ExecuteAtMost(const std::string& commandText, int32_t maxRecords) {
  // Checked before the cast to size_t below, where -1 would turn into the largest count and so
  // into no limit at all.
  if (maxRecords < 1)
    throw RuntimeError(
        ErrorNumber::kInvalidCall,
        "The most records to read must be at least 1, not " + std::to_string(maxRecords) + ".");
  RequireOpen();
  return Recordset::FromTable(provider_->Execute(commandText, {}, static_cast<size_t>(maxRecords)));
}

void Connection::RequireOpen() const {
  if (!provider_)
    throw RuntimeError(AdoError::kObjectClosed,
                       "Operation is not allowed when the object is closed.");
}

// Destroying a MariaDB provider closes its server session. connectionString_ is left as it is, so
// ConnectionString still answers after closing.
void Connection::Close() { provider_.reset(); }

void Connection::BeginReadSnapshot() {
  if (provider_) provider_->BeginReadSnapshot();
}

void Connection::EndReadSnapshot() {
  if (provider_) provider_->EndReadSnapshot();
}

IUnknown* Connection::QueryInterface(const Guid& iid) { return AnswerIf(iid, {Iid()}); }

}  // namespace kq::ado
