#include "platform/ado/sqlite_provider.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/ado/ado_error.h"
#include "platform/ado/host_text_collation.h"
#include "platform/ado/lifted_literals.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

[[noreturn]] void CommandFailed(std::string message) {
  throw RuntimeError(AdoError::kCommandFailed, std::move(message));
}

// The failure `db` reports, told apart by what it means for the caller: a database that
// could not answer (locked past the wait, unreadable) is not a command it rejected.
[[noreturn]] void Failed(sqlite3* db, int busyTimeoutMs) {
  const std::string message = sqlite3_errmsg(db);
  switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw RuntimeError(AdoError::kDatabaseBusy,
                         "The database is busy: another program held it locked for more than " +
                             std::to_string(busyTimeoutMs) + " ms (" + message + ").");
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_PROTOCOL:
      throw RuntimeError(AdoError::kDatabaseFault, "The database cannot be read: " + message + ".");
    default: CommandFailed(message);
  }
}

bool IsSqlBlank(char c) { return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0'; }

// True for the type names under which the host declares its dates (DATE, DATETIME, also
// with a size such as DATE(10)).
bool IsDateType(const char* declared) {
  if (!declared) return false;
  std::string_view type(declared);
  size_t end = 0;
  while (end < type.size() && type[end] != '(' && !IsSqlBlank(type[end])) ++end;
  type = type.substr(0, end);
  return EqualsIgnoringAsciiCase(type, "DATE") || EqualsIgnoringAsciiCase(type, "DATETIME");
}

// The first byte of `text` that is neither a blank nor inside a comment.
const char* SkipBlanksAndComments(const char* p, const char* end) {
  while (p < end) {
    if (IsSqlBlank(*p)) {
      ++p;
    } else if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
      while (p < end && *p != '\n') ++p;
    } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
      p += 2;
      while (p < end && !(end - p >= 2 && p[0] == '*' && p[1] == '/')) ++p;
      p = end - p >= 2 ? p + 2 : end;
    } else {
      break;
    }
  }
  return p;
}

// Prepares the one statement of `text`. What follows it may be blanks only (its closing ";"
// belongs to the statement); anything else is refused before a single statement runs.
Statement PrepareSingle(sqlite3* db, const std::string& text, int busyTimeoutMs) {
  if (text.size() >= static_cast<size_t>(INT_MAX)) CommandFailed("The command text is too long.");
  // SQLite passes over empty statements before the first; here they count as statements.
  const char* const end = text.data() + text.size();
  if (const char* first = SkipBlanksAndComments(text.data(), end); first < end && *first == ';')
    CommandFailed("A command text may hold only one statement; it begins with an empty one.");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &raw, &tail);
  Statement statement(raw);
  if (rc != SQLITE_OK) Failed(db, busyTimeoutMs);
  const char* rest = tail ? tail : end;
  while (rest < end && IsSqlBlank(*rest)) ++rest;
  if (rest < end)
    CommandFailed("A command text may hold only one statement; text follows the first: \"" +
                  std::string(rest, end) + "\"");
  if (!statement) CommandFailed("The command text holds no statement.");
  return statement;
}

// Statements worth keeping prepared: queries, which a report sends many times over.
bool IsSelect(const std::string& text) {
  const char* const end = text.data() + text.size();
  const char* first = SkipBlanksAndComments(text.data(), end);
  return end - first >= 6 && EqualsIgnoringAsciiCase(std::string_view(first, 6), "SELECT") &&
         (end - first == 6 || !std::isalnum(static_cast<unsigned char>(first[6])));
}

// Takes a statement back to its start with no values bound, whichever way the run ends.
class Rewind {
 public:
  explicit Rewind(sqlite3_stmt* statement) : statement_(statement) {}
  ~Rewind() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Rewind(const Rewind&) = delete;
  Rewind& operator=(const Rewind&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// Each value is read in place through its sqlite3_value: one call into the statement per
// value instead of one for its type and two more for a text's bytes and length. SQLite calls
// that unsafe only across threads, and a connection serves one.
void AppendRow(sqlite3_stmt* s, int columnCount, ResultTable& table) {
  for (int c = 0; c < columnCount; ++c) {
    sqlite3_value* value = sqlite3_column_value(s, c);
    switch (sqlite3_value_type(value)) {
      case SQLITE_NULL:
        table.AppendNull();
        break;
      case SQLITE_INTEGER:
        table.AppendInteger(sqlite3_value_int64(value));
        break;
      case SQLITE_FLOAT:
        table.AppendReal(sqlite3_value_double(value));
        break;
      case SQLITE_BLOB: {
        const void* bytes = sqlite3_value_blob(value);
        const int size = sqlite3_value_bytes(value);
        table.AppendText(std::string_view(static_cast<const char*>(bytes),
                                          bytes ? static_cast<size_t>(size) : 0));
        break;
      }
      default: {
        const unsigned char* text = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        table.AppendText(std::string_view(reinterpret_cast<const char*>(text),
                                          text ? static_cast<size_t>(size) : 0));
      }
    }
  }
}

// The values are bound in place, not copied: they outlive the run, whose Rewind unbinds them.
void Bind(sqlite3* db, sqlite3_stmt* statement, const std::vector<std::string>& parameters) {
  const int markers = sqlite3_bind_parameter_count(statement);
  if (static_cast<size_t>(markers) != parameters.size())
    throw RuntimeError(AdoError::kParameterMismatch,
                       "The command has " + std::to_string(markers) + " parameter marker(s) but " +
                           std::to_string(parameters.size()) + " value(s) were given.");
  for (int i = 0; i < markers; ++i) {
    const std::string& value = parameters[static_cast<size_t>(i)];
    if (value.size() >= static_cast<size_t>(INT_MAX)) CommandFailed("A parameter is too long.");
    if (sqlite3_bind_text(statement, i + 1, value.data(), static_cast<int>(value.size()),
                          SQLITE_STATIC) != SQLITE_OK)
      CommandFailed(sqlite3_errmsg(db));
  }
}

// The statement for `key`, the text as given or, when `lifted`, with its compared literals
// lifted: from `cache` or prepared now, and then kept when it is a query of a short text,
// else held by `uncached`. Should the lifted text not prepare, the text as given runs, and
// `lifted` turns false.
sqlite3_stmt* Prepared(sqlite3* db, int busyTimeoutMs, StatementCache& cache,
                       const std::string& commandText, const std::string& key, bool& lifted,
                       Statement& uncached) {
  if (sqlite3_stmt* cached = cache.Find(key)) return cached;
  // The text as given is prepared first, so that a faulty one fails as it always has.
  Statement statement = PrepareSingle(db, commandText, busyTimeoutMs);
  if (lifted) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, key.data(), static_cast<int>(key.size()), &raw, nullptr) ==
        SQLITE_OK) {
      statement.reset(raw);
    } else {
      sqlite3_finalize(raw);
      lifted = false;
      uncached = std::move(statement);
      return uncached.get();
    }
  }
  if (!IsSelect(commandText) || key.size() > StatementCache::kLongestText) {
    uncached = std::move(statement);
    return uncached.get();
  }
  cache.Add(key, statement.release());
  return cache.Find(key);
}

}  // namespace

SqliteProvider::SqliteProvider(const std::string& path, bool readOnly, int busyTimeoutMs)
    : busyTimeoutMs_(busyTimeoutMs) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status))
    throw RuntimeError(AdoError::kOpenFailed, "The database file '" + path + "' does not exist.");
  if (!std::filesystem::is_regular_file(status))
    throw RuntimeError(AdoError::kOpenFailed, "The data source '" + path + "' is not a file.");

  // Without SQLITE_OPEN_CREATE a file that vanished meanwhile fails instead of being created;
  // without SQLITE_OPEN_URI a "file:" name is a plain file name.
  // A connection serves one thread (the host's UI thread), so SQLite need not lock on every
  // call; reading a large result otherwise spends a tenth of its time in mutexes.
  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  try {
    if (rc != SQLITE_OK)
      throw RuntimeError(AdoError::kOpenFailed,
                         "The database file '" + path + "' cannot be opened: " +
                             (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)));
    RegisterHostTextCollation(db_);
    // Another program's write holds the file locked for moments; waiting them out is what
    // a reader must do, or a report fails on an unlucky millisecond.
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    // SQLite reads the file only when first asked; asking now makes a file that is not a
    // database fail here, naming it, rather than at the first query.
    if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
      const int code = sqlite3_extended_errcode(db_) & 0xff;
      if (code == SQLITE_BUSY || code == SQLITE_LOCKED) Failed(db_, busyTimeoutMs_);
      throw RuntimeError(AdoError::kOpenFailed,
                         "The database file '" + path + "' cannot be read: " + sqlite3_errmsg(db_));
    }
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteProvider::~SqliteProvider() {
  statements_.Clear();
  sqlite3_close(db_);
}

std::unique_ptr<ResultTable> SqliteProvider::Execute(const std::string& commandText,
                                                     const std::vector<std::string>& parameters,
                                                     size_t mostRows) {
  const std::optional<LiftedLiterals> lifted =
      parameters.empty() && commandText.size() <= StatementCache::kLongestText
          ? LiftComparedLiterals(commandText)
          : std::nullopt;
  const std::string& key = lifted ? lifted->text : commandText;
  Statement uncached;
  bool bindLifted = lifted.has_value();
  sqlite3_stmt* const s =
      Prepared(db_, busyTimeoutMs_, statements_, commandText, key, bindLifted, uncached);
  std::unique_ptr<ResultTable> table;
  std::optional<RuntimeError> failure;
  {
    const Rewind rewind(s);
    Bind(db_, s, bindLifted ? lifted->values : parameters);
    // Stepped before the columns are read: a statement prepared again for a changed schema
    // may have other columns than before.
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
      const int columnCount = sqlite3_column_count(s);
      std::vector<ResultTable::Column> columns(static_cast<size_t>(columnCount));
      for (int c = 0; c < columnCount; ++c) {
        const char* name = sqlite3_column_name(s, c);
        columns[c].name = name ? name : "";
        columns[c].isDate = IsDateType(sqlite3_column_decltype(s, c));
      }
      table = std::make_unique<ResultTable>(std::move(columns));
      for (size_t rows = 0; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
        if (rows++ == mostRows) {
          rc = SQLITE_DONE;  // the rest is left unread
          break;
        }
        AppendRow(s, columnCount, *table);
      }
    }
    if (rc == SQLITE_DONE) {
      table->Seal();
      return table;
    }
    // The failure is read before the rewind, which would take the statement's error away.
    try {
      Failed(db_, busyTimeoutMs_);
    } catch (const RuntimeError& e) {
      failure = e;
    }
  }
  // A statement that failed is not kept: it is prepared afresh next time.
  if (!uncached) statements_.Remove(key);
  throw *failure;
}

void SqliteProvider::BeginReadSnapshot() {
  if (snapshotDepth_++ > 0 || !sqlite3_get_autocommit(db_)) return;  // the caller's rules
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    --snapshotDepth_;
    Failed(db_, busyTimeoutMs_);
  }
  snapshotBegan_ = true;
}

void SqliteProvider::EndReadSnapshot() {
  if (snapshotDepth_ == 0 || --snapshotDepth_ > 0 || !snapshotBegan_) return;
  snapshotBegan_ = false;
  // A statement of the caller's may have ended the transaction already.
  if (sqlite3_get_autocommit(db_)) return;
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace kq::ado
