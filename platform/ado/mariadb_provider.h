#pragma once
#include <memory>

#include "platform/ado/connection_string.h"
#include "platform/ado/provider.h"

namespace kq::ado {

// The server provider, a MariaDB database:
//   Provider=MariaDB;Server=HOST;Port=N;Database=DB;User ID=U;Password=P
// or Socket=PATH in place of Server and Port. Optional: Connect Timeout=S (default 15) and
// Read Timeout=S (default 30), in seconds, so that a dead server fails instead of hanging.
//
// Every session compares and sorts text as the host database does and reads the commands as
// the plug-ins write them: utf8mb4 with utf8mb4_general_ci, sql_mode MSSQL, and
// NO_BACKSLASH_ESCAPES so that a value whose quotes are doubled (QuoteLiteral) stays one
// literal whatever backslashes it holds, and STRICT_ALL_TABLES so that a value too long for
// its column is refused, not cut. `readOnly` makes the session's transactions read only. One statement per command (the client never asks for multi-statements); the client
// never reconnects behind the caller's back (a new session would lose those settings) and
// never sends local files.
//
// Failures carry the server's error number and message in their description:
// kOpenFailed for the connection, kCommandFailed for a command. When this build has no
// MariaDB client library, opening raises kProviderNotFound saying so.
std::unique_ptr<Provider> OpenMariaDbProvider(const ConnectionString& parts, bool readOnly);

}  // namespace kq::ado
