/*
 * Keeps an installation's server connection as the first line of a file in the system folder; the
 * reader and the writer both take its path from ConnectionRecordPath.
 */
#include "host/text/connection_record.h"

#include <fstream>
#include <stdexcept>

#include "platform/fs/atomic_write.h"

namespace kq::host {
namespace fs = std::filesystem;

fs::path ConnectionRecordPath(const fs::path& systemFolder) { return systemFolder / "connection"; }

std::optional<std::string> ReadRecordedConnection(const fs::path& systemFolder) {
  const fs::path path = ConnectionRecordPath(systemFolder);
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // A file of no bytes already fails here, while one whose first line is blank gets past and ends
  // in the "is empty" error below.
  if (!in || !std::getline(in, line))
    throw std::runtime_error("cannot read the recorded server connection " + path.string());
  // Binary mode leaves the '\r' of a CRLF ending in the line, where it would become part of the
  // connection string.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty())
    throw std::runtime_error("the recorded server connection " + path.string() + " is empty");
  return line;
}

void RecordConnection(const fs::path& systemFolder, const std::string& connectionString) {
  // ReadRecordedConnection takes the first line only, so text after a line break would be lost.
  if (connectionString.empty() || connectionString.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("a connection string is one line of text");
  const fs::path path = ConnectionRecordPath(systemFolder);
  // The mode is set while the new file is still empty, before the password is in it.
  kq::fs::WriteFileAtomically(
      path.string(),
      [&](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << connectionString << "\n";
        // Buffered text may fail to reach the disk only now, so the flush has to come before the
        // check.
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + temporary);
      },
      0600);
}

}  // namespace kq::host
