/*
 * Runs commands on a MariaDB server through its C client library and copies the answers into
 * ResultTable objects. The constructor checks the connection string, connects and prepares the
 * session; after that Execute sends a command without values as plain text and one with values as
 * a prepared statement. Both ways fetch the whole result to the client, convert it value by value
 * and release the library's result and statement handles before returning. Failures leave as
 * RuntimeError, with messages built while the failing handle is still open.
 */
#include "platform/ado/mariadb_provider.h"

#include <mysql.h>

#include <charconv>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/ado/ado_error.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

constexpr unsigned kDefaultConnectTimeout = 15;  // seconds, as ADO's ConnectionTimeout
constexpr unsigned kDefaultReadTimeout = 30;     // seconds, as ADO's CommandTimeout
constexpr unsigned kDefaultPort = 3306;

// The constructor refuses a key that is not listed, so a misspelt one is reported instead of
// ignored. A new setting must be added here as well as read there.
constexpr const char* kKnownKeys[] = {"Provider", "Server",   "Port",            "Socket",
                                      "Database", "User ID",  "Password",        "Connect Timeout",
                                      "Read Timeout"};

// The statements every session runs before its first command.
constexpr const char* kSessionSetup[] = {
    "SET NAMES utf8mb4 COLLATE utf8mb4_general_ci",
    "SET SESSION sql_mode='MSSQL,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES'",
};

// The handle keeps only the error of its latest call, so this must run before another call on it
// and before mysql_close.
std::string ServerError(MYSQL* db) {
  return std::string(mysql_error(db)) + " (MariaDB error " + std::to_string(mysql_errno(db)) +
         ")";
}

std::string StatementError(MYSQL_STMT* s) {
  return std::string(mysql_stmt_error(s)) + " (MariaDB error " +
         std::to_string(mysql_stmt_errno(s)) + ")";
}

[[noreturn]] void OpenFailed(const std::string& message) {
  throw RuntimeError(AdoError::kOpenFailed, "The MariaDB connection cannot be opened: " + message);
}

[[noreturn]] void CommandFailed(std::string message) {
  throw RuntimeError(AdoError::kCommandFailed, std::move(message));
}

std::string KnownKeyList() {
  std::string list;
  for (const char* k : kKnownKeys) list += (list.empty() ? "" : ", ") + std::string(k);
  return list;
}

// The fallback serves only a missing key; an entry with an empty value is an error. Both limits
// are allowed: for Port, 65535 passes, 65536 is out of range and 33x is refused for its leftover
// x.
unsigned WholeNumber(const ConnectionString& parts, const char* key, unsigned fallback,
                     unsigned low, unsigned high) {
  const std::optional<std::string> text = parts.Find(key);
  if (!text) return fallback;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (text->empty() || ec != std::errc() || end != text->data() + text->size() || value < low ||
      value > high)
    OpenFailed(std::string(key) + " must be a whole number from " + std::to_string(low) + " to " +
               std::to_string(high) + ", not '" + *text + "'.");
  return value;
}

void LoadLibraryOnce() {
  // mysql_init would do it too, but not safely from two threads at once.
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// MYSQL_TYPE_TIME is not among them, so a time of day is delivered as plain text.
bool IsDateField(enum_field_types type) {
  return type == MYSQL_TYPE_DATE || type == MYSQL_TYPE_NEWDATE || type == MYSQL_TYPE_DATETIME ||
         type == MYSQL_TYPE_TIMESTAMP;
}

bool IsIntegerField(enum_field_types type) {
  return type == MYSQL_TYPE_TINY || type == MYSQL_TYPE_SHORT || type == MYSQL_TYPE_LONG ||
         type == MYSQL_TYPE_INT24 || type == MYSQL_TYPE_LONGLONG || type == MYSQL_TYPE_YEAR;
}

bool IsRealField(enum_field_types type) {
  return type == MYSQL_TYPE_DECIMAL || type == MYSQL_TYPE_NEWDECIMAL ||
         type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_DOUBLE;
}

std::vector<ResultTable::Column> ColumnsOf(MYSQL_RES* meta) {
  const unsigned count = mysql_num_fields(meta);
  const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
  std::vector<ResultTable::Column> columns(count);
  for (unsigned c = 0; c < count; ++c) {
    columns[c].name.assign(fields[c].name, fields[c].name_length);
    columns[c].isDate = IsDateField(fields[c].type);
  }
  return columns;
}

// A value as the text protocol sends it: numbers and dates as their text.
void AppendValue(ResultTable& table, const MYSQL_FIELD& field, const char* data, size_t size) {
  // A null pointer is SQL NULL; an empty string comes with a pointer and size 0 and is kept as
  // empty text.
  if (!data) return table.AppendNull();
  const char* end = data + size;
  if (IsIntegerField(field.type)) {
    int64_t value = 0;
    if (auto r = std::from_chars(data, end, value); r.ec == std::errc() && r.ptr == end)
      return table.AppendInteger(value);
    // 18446744073709551615 does not fit int64_t, so the first parse fails and this one yields a
    // double of about 1.8E19.
    uint64_t big = 0;  // an unsigned BIGINT beyond the signed range
    if (auto r = std::from_chars(data, end, big); r.ec == std::errc() && r.ptr == end)
      return table.AppendReal(static_cast<double>(big));
  } else if (IsRealField(field.type)) {
    double value = 0;
    if (auto r = std::from_chars(data, end, value); r.ec == std::errc() && r.ptr == end)
      return table.AppendReal(value);
  } else if (field.type == MYSQL_TYPE_BIT && size <= 8) {
    // The server sends BIT as raw bytes, highest first: the bytes 1 and 2 give 1 * 256 + 2 = 258.
    // The size test keeps the value within 64 bits.
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(data[i]);
    return table.AppendInteger(static_cast<int64_t>(value));
  }
  table.AppendText(std::string_view(data, size));
}

struct ResultDeleter {
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultDeleter>;

struct StatementDeleter {
  void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
using Statement = std::unique_ptr<MYSQL_STMT, StatementDeleter>;

// One output column of a prepared statement: integers and reals bound as numbers, so no
// digits are lost to a text conversion; everything else as text, grown when a value is
// longer than the buffer.
struct OutputColumn {
  enum_field_types type;
  long long integer = 0;
  double real = 0;
  std::vector<char> text = std::vector<char>(64);
  unsigned long length = 0;
  my_bool isNull = 0;
  my_bool truncated = 0;
};

class MariaDbProvider final : public Provider {
 public:
  MariaDbProvider(const ConnectionString& parts, bool readOnly) {
    for (const std::string& key : parts.Keys()) {
      bool known = false;
      for (const char* k : kKnownKeys) known = known || EqualsIgnoringAsciiCase(key, k);
      if (!known)
        OpenFailed("the connection string has the key '" + key +
                   "', which the MariaDB provider does not know (known: " + KnownKeyList() +
                   ").");
    }
    const std::optional<std::string> server = parts.Find("Server");
    const std::optional<std::string> socket = parts.Find("Socket");
    const std::optional<std::string> database = parts.Find("Database");
    // Each side is true when its entry is missing or empty, so equal sides mean that both or
    // neither were given. Server alone gives false == true and passes.
    if ((!server || server->empty()) == (!socket || socket->empty()))
      OpenFailed("the connection string must name either a Server (with an optional Port) or a "
                 "Socket.");
    if (socket && parts.Find("Port")) OpenFailed("a Port goes with a Server, not with a Socket.");
    if (!database || database->empty()) OpenFailed("the connection string names no Database.");
    const unsigned port = WholeNumber(parts, "Port", kDefaultPort, 1, 65535);
    unsigned connectTimeout =
        WholeNumber(parts, "Connect Timeout", kDefaultConnectTimeout, 1, 3600);
    unsigned readTimeout = WholeNumber(parts, "Read Timeout", kDefaultReadTimeout, 1, 86400);
    const std::optional<std::string> user = parts.Find("User ID");
    const std::optional<std::string> password = parts.Find("Password");

    LoadLibraryOnce();
    db_ = mysql_init(nullptr);
    if (!db_) throw RuntimeError(ErrorNumber::kOutOfMemory);
    // The destructor does not run for an object whose constructor throws, so the handle has to be
    // closed in the catch block.
    try {
      my_bool no = 0;
      unsigned noFiles = 0;
      // Set explicitly because the client library takes the host name localhost to mean the local
      // socket; this way Server=localhost with a Port goes over TCP.
      unsigned protocol = socket ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
      mysql_optionsv(db_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
      mysql_optionsv(db_, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
      mysql_optionsv(db_, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
      mysql_optionsv(db_, MYSQL_OPT_WRITE_TIMEOUT, &readTimeout);
      // A silent reconnect would start a session without the setup statements and the read-only
      // setting made below.
      mysql_optionsv(db_, MYSQL_OPT_RECONNECT, &no);
      mysql_optionsv(db_, MYSQL_OPT_LOCAL_INFILE, &noFiles);
      mysql_optionsv(db_, MYSQL_OPT_PROTOCOL, &protocol);
      // The options above have to be set before this call. The last argument, 0, leaves multiple
      // statements off, so the server rejects a text that holds more than one.
      if (!mysql_real_connect(db_, socket ? "localhost" : server->c_str(),
                              user ? user->c_str() : nullptr,
                              password ? password->c_str() : nullptr, database->c_str(),
                              socket ? 0 : port, socket ? socket->c_str() : nullptr, 0))
        OpenFailed(ServerError(db_));
      // The mode set here makes double quotes enclose names, takes a backslash in a literal as an
      // ordinary character, and has bad values rejected rather than adjusted.
      for (const char* sql : kSessionSetup)
        if (mysql_query(db_, sql)) OpenFailed(ServerError(db_));
      // Holds for the later transactions of the session, single autocommitted statements included,
      // so the server itself refuses writes to its tables.
      if (readOnly && mysql_query(db_, "SET SESSION TRANSACTION READ ONLY"))
        OpenFailed(ServerError(db_));
    } catch (...) {
      mysql_close(db_);
      db_ = nullptr;
      throw;
    }
  }

  ~MariaDbProvider() override { mysql_close(db_); }
  MariaDbProvider(const MariaDbProvider&) = delete;
  MariaDbProvider& operator=(const MariaDbProvider&) = delete;

  std::unique_ptr<ResultTable> Execute(const std::string& commandText,
                                       const std::vector<std::string>& parameters,
                                       size_t mostRows) override {
    if (commandText.size() >= static_cast<size_t>(UINT_MAX))
      CommandFailed("The command text is too long.");
    return parameters.empty() ? Query(commandText, mostRows)
                              : Prepared(commandText, parameters, mostRows);
  }

 private:
  // The text protocol: the whole result fetched before the first row is read.
  std::unique_ptr<ResultTable> Query(const std::string& text, size_t mostRows) {
    if (mysql_real_query(db_, text.data(), static_cast<unsigned long>(text.size())))
      CommandFailed(ServerError(db_));
    Result result(mysql_store_result(db_));
    // A null result means either a command that returns no rows, such as an UPDATE, or a failed
    // fetch; a non-zero field count tells that rows were due.
    if (!result) {
      if (mysql_field_count(db_) != 0) CommandFailed(ServerError(db_));
      return std::make_unique<ResultTable>(std::vector<ResultTable::Column>{});
    }
    auto table = std::make_unique<ResultTable>(ColumnsOf(result.get()));
    const unsigned count = mysql_num_fields(result.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
    // The limit cuts what is copied. The client already holds the whole result, so stopping early
    // leaves nothing unread on the connection.
    for (size_t rows = 0; rows < mostRows; ++rows) {
      MYSQL_ROW row = mysql_fetch_row(result.get());
      if (!row) break;
      const unsigned long* lengths = mysql_fetch_lengths(result.get());
      for (unsigned c = 0; c < count; ++c) AppendValue(*table, fields[c], row[c], lengths[c]);
    }
    table->Seal();
    return table;
  }

  // A prepared statement: the values are sent apart from the text, never inside it.
  std::unique_ptr<ResultTable> Prepared(const std::string& text,
                                        const std::vector<std::string>& parameters,
                                        size_t mostRows) {
    Statement s(mysql_stmt_init(db_));
    if (!s) throw RuntimeError(ErrorNumber::kOutOfMemory);
    if (mysql_stmt_prepare(s.get(), text.data(), static_cast<unsigned long>(text.size())))
      CommandFailed(StatementError(s.get()));
    const unsigned long markers = mysql_stmt_param_count(s.get());
    // Must come before binding: the library reads one MYSQL_BIND per marker, so a shorter array
    // would be read past its end.
    if (markers != parameters.size())
      throw RuntimeError(AdoError::kParameterMismatch,
                         "The command has " + std::to_string(markers) +
                             " parameter marker(s) but " + std::to_string(parameters.size()) +
                             " value(s) were given.");
    // The bindings point into inLengths and into the caller's strings, so neither may be resized
    // or moved until the statement has run.
    std::vector<MYSQL_BIND> in(parameters.size());
    std::vector<unsigned long> inLengths(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
      if (parameters[i].size() >= static_cast<size_t>(UINT_MAX))
        CommandFailed("A parameter is too long.");
      inLengths[i] = static_cast<unsigned long>(parameters[i].size());
      in[i] = MYSQL_BIND{};
      in[i].buffer_type = MYSQL_TYPE_STRING;
      in[i].buffer = const_cast<char*>(parameters[i].data());
      in[i].buffer_length = inLengths[i];
      in[i].length = &inLengths[i];
    }
    if (!in.empty() && mysql_stmt_bind_param(s.get(), in.data()))
      CommandFailed(StatementError(s.get()));
    if (mysql_stmt_execute(s.get())) CommandFailed(StatementError(s.get()));

    Result meta(mysql_stmt_result_metadata(s.get()));
    if (!meta) {
      if (mysql_stmt_field_count(s.get()) != 0) CommandFailed(StatementError(s.get()));
      return std::make_unique<ResultTable>(std::vector<ResultTable::Column>{});
    }
    if (mysql_stmt_store_result(s.get())) CommandFailed(StatementError(s.get()));
    auto table = std::make_unique<ResultTable>(ColumnsOf(meta.get()));
    const unsigned count = mysql_num_fields(meta.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
    // Sized once and not grown afterwards, since the entries of out hold pointers to its elements.
    std::vector<OutputColumn> columns(count);
    std::vector<MYSQL_BIND> out(count);
    for (unsigned c = 0; c < count; ++c) {
      OutputColumn& column = columns[c];
      column.type = fields[c].type;
      out[c] = MYSQL_BIND{};
      if (IsIntegerField(column.type)) {
        out[c].buffer_type = MYSQL_TYPE_LONGLONG;
        out[c].buffer = &column.integer;
        out[c].is_unsigned = (fields[c].flags & UNSIGNED_FLAG) != 0;
      } else if (IsRealField(column.type)) {
        out[c].buffer_type = MYSQL_TYPE_DOUBLE;
        out[c].buffer = &column.real;
      } else {
        out[c].buffer_type = MYSQL_TYPE_STRING;
        out[c].buffer = column.text.data();
        out[c].buffer_length = column.text.size();
      }
      out[c].length = &column.length;
      out[c].is_null = &column.isNull;
      out[c].error = &column.truncated;
    }
    if (count && mysql_stmt_bind_result(s.get(), out.data())) CommandFailed(StatementError(s.get()));
    for (size_t rows = 0; rows < mostRows; ++rows) {
      const int rc = mysql_stmt_fetch(s.get());
      if (rc == MYSQL_NO_DATA) break;
      // Truncation is no failure here: it is what a text longer than its buffer reports, and such
      // a text is read again below.
      if (rc != 0 && rc != MYSQL_DATA_TRUNCATED) CommandFailed(StatementError(s.get()));
      for (unsigned c = 0; c < count; ++c) {
        OutputColumn& column = columns[c];
        // Tested first, because the buffers of a NULL column may still hold the previous row's
        // value.
        if (column.isNull) {
          table->AppendNull();
        } else if (out[c].buffer_type == MYSQL_TYPE_LONGLONG) {
          // An unsigned 9223372036854775808 sits in the signed field as a negative number; cast
          // back, it exceeds INT64_MAX and becomes a double, as in AppendValue.
          if (out[c].is_unsigned && static_cast<unsigned long long>(column.integer) > INT64_MAX)
            table->AppendReal(static_cast<double>(static_cast<unsigned long long>(column.integer)));
          else
            table->AppendInteger(column.integer);
        } else if (out[c].buffer_type == MYSQL_TYPE_DOUBLE) {
          table->AppendReal(column.real);
        } else {
          // When a 200-byte value meets the first 64-byte buffer, length is 200, the buffer grows
          // to 200 and the value is fetched again from offset 0.
          if (column.length > column.text.size()) {
            // Longer than the buffer: read it whole into a larger one, kept for later rows.
            column.text.resize(column.length);
            out[c].buffer = column.text.data();
            out[c].buffer_length = column.text.size();
            if (mysql_stmt_fetch_column(s.get(), &out[c], c, 0))
              CommandFailed(StatementError(s.get()));
            // The statement keeps its own copy of the bindings, and resize may have moved the
            // buffer. Without binding again, the next fetch would write to freed memory.
            if (mysql_stmt_bind_result(s.get(), out.data()))
              CommandFailed(StatementError(s.get()));
          }
          // Passes length rather than the buffer size, since the rest of the buffer may hold bytes
          // of an earlier, longer value.
          AppendValue(*table, fields[c], column.text.data(), column.length);
        }
      }
    }
    table->Seal();
    return table;
  }

  MYSQL* db_ = nullptr;  // owned; closed by the destructor
};

}  // namespace

std::unique_ptr<Provider> OpenMariaDbProvider(const ConnectionString& parts, bool readOnly) {
  return std::make_unique<MariaDbProvider>(parts, readOnly);
}

}  // namespace kq::ado
