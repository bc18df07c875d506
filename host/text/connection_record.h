#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace kq::host {

// The server connection an installation records in system/connection: one line, the
// connection string as given to `kqhost init --server`. It may hold a password, so the file
// is readable and writable by its owner only (mode 0600), as a client's option file with a
// password is, and is never shown; the shared settings file (public.sys), which the plug-ins
// read, never holds it.
std::filesystem::path ConnectionRecordPath(const std::filesystem::path& systemFolder);

// The recorded connection string, or nothing when the installation records none. Throws
// std::runtime_error when the file exists but cannot be read or is empty.
std::optional<std::string> ReadRecordedConnection(const std::filesystem::path& systemFolder);

// Records `connectionString` (one line: it may not hold a line break), replacing any earlier
// record through a temporary file of mode 0600 and a rename (kq::fs::WriteFileAtomically).
// Throws std::invalid_argument, or RuntimeError naming the file.
void RecordConnection(const std::filesystem::path& systemFolder,
                      const std::string& connectionString);

}  // namespace kq::host
