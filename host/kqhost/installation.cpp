/*
 * Lays out an installation and points the process at it. InitInstallation checks the options and
 * writes to the server, if one is given, before it touches the disk; then it makes the folders,
 * copies libraries, settles settings and database, writes the templates and registers the
 * component servers. FoldersMade undoes the folders if any of that throws. HostConnectionString
 * later follows the same choice: a recorded server connection comes before the SQLite file.
 */
#include "host/kqhost/installation.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/templates/sample_templates.h"
#include "host/text/connection_record.h"
#include "platform/ado/connection_string.h"
#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"
#include "platform/com/in_process_server.h"
#include "platform/fs/atomic_write.h"
#include "platform/fs/file_system.h"

namespace kq::host {
namespace fs = std::filesystem;
namespace {

// Copies beside the target and renames over it: a process that has the old library
// mapped keeps running on the old file.
void CopyLibrary(const fs::path& from, const fs::path& to) {
  kq::fs::CopyFile(from.string(), to.string());
}

// A server library of the build, copied into `bin`; returns where it now is.
fs::path InstallServer(const fs::path& buildBin, const fs::path& bin, const char* name,
                       std::ostream& log) {
  if (!fs::exists(buildBin / name))
    throw std::runtime_error("not built: no " + (buildBin / name).string());
  CopyLibrary(buildBin / name, bin / name);
  log << "installed " << (bin / name).string() << "\n";
  return bin / name;
}

std::vector<fs::path> LibrariesToInstall(const fs::path& buildBin) {
  std::vector<fs::path> libraries;
  for (const auto& entry : fs::directory_iterator(buildBin)) {
    const std::string name = entry.path().filename().string();
    // The underscore matters: libkqhost_components.so does not match, as it is installed by name
    // with the servers. A versioned name such as libkq_x.so.1 has the extension ".1" and is passed
    // over.
    bool platform = name.rfind("libkq_", 0) == 0 && entry.path().extension() == ".so";
    if (platform && entry.is_regular_file()) libraries.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes each run copy in the same order.
  std::sort(libraries.begin(), libraries.end());
  return libraries;
}

}  // namespace

// Follows Linux's /proc/self/exe link, so the answer does not depend on the working directory or
// on how the program was called.
fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find the running program: " + ec.message());
  return self.parent_path();
}

void UseInstallation(const Installation& installation) {
  // Checked first, so a wrong folder leaves KQ_REGISTRY as it was; otherwise a value already set
  // is overwritten.
  if (!fs::is_directory(installation.Bin()))
    throw std::runtime_error(installation.root.string() +
                             " is not an installation (no bin folder); run kqhost init first");
  ::setenv("KQ_REGISTRY", installation.Registry().c_str(), 1);
}

std::string HostConnectionString(const Installation& installation) {
  // A record wins even when system/host.db exists.
  if (auto recorded = ReadRecordedConnection(installation.System())) return *recorded;
  return "Provider=SQLite;Data Source=" + installation.Database().string();
}

std::string ShownConnectionString(const std::string& connectionString) {
  try {
    const auto parts = ado::ConnectionString::Parse(connectionString);
    const auto provider = parts.Find("Provider");
    if (provider && EqualsIgnoringAsciiCase(*provider, "SQLite"))
      return parts.Find("Data Source").value_or("");
    return parts.TextWithout("Password");
  } catch (const RuntimeError&) {
    // The text itself is not shown, because a password in it could not be found and taken out.
    return "(a connection string that cannot be read)";
  }
}

namespace {

// The folders of an installation that a failing init made, removed again so that what it
// leaves is what was there before it: nothing, for a fresh folder.
class FoldersMade {
 public:
  // Notes what is missing at this moment, so it has to be built before the folders are created. A
  // folder found here is not listed, and a failed refresh leaves it in place.
  explicit FoldersMade(const Installation& installation) {
    for (const fs::path& folder : {installation.root, installation.Bin(), installation.Model(),
                                   installation.Excel(), installation.System()}) {
      std::error_code ec;
      if (!fs::exists(folder, ec)) missing_.push_back(folder);
    }
  }
  ~FoldersMade() {
    // Reached without Keep when an exception leaves InitInstallation.
    if (kept_) return;
    // The root comes first in the list: removed last, with whatever init put into it.
    for (auto it = missing_.rbegin(); it != missing_.rend(); ++it) {
      // Errors are dropped: an exception leaving a destructor would end the process.
      std::error_code ec;
      fs::remove_all(*it, ec);
    }
  }
  FoldersMade(const FoldersMade&) = delete;
  FoldersMade& operator=(const FoldersMade&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::vector<fs::path> missing_;
  bool kept_ = false;
};

}  // namespace

void InitInstallation(const Installation& installation, const fs::path& buildBin,
                      const DemoOptions& demo, const std::string& server, std::ostream& log) {
  // What can be checked is checked before anything is made: the options, then the server,
  // whose database a failed write leaves as it was.
  CheckDemoOptions(demo);
  // Stays empty when no server is given, which sends the database step below to the recorded
  // connection or the SQLite file.
  std::optional<ServerDemo> serverDemo;
  if (!server.empty()) serverDemo = WriteDemoToServer(server, demo);

  FoldersMade made(installation);
  for (const auto& folder : {installation.Bin(), installation.Model(), installation.Excel(),
                             installation.System()})
    fs::create_directories(folder);

  // Collects the libraries to register: the plug-ins and the host components. The platform
  // libraries are copied but not registered.
  std::vector<fs::path> servers;
  for (const char* name : kPlugInLibraries)
    servers.push_back(InstallServer(buildBin, installation.Bin(), name, log));
  servers.push_back(InstallServer(buildBin, installation.Bin(), kHostComponentsLibrary, log));
  for (const auto& library : LibrariesToInstall(buildBin))
    CopyLibrary(library, installation.Bin() / library.filename());

  // A refresh keeps an existing settings file, with whatever has been set in it.
  if (!fs::exists(installation.Settings())) {
    kq::fs::WriteFileAtomically(installation.Settings().string(),
                                "; settings shared by the host and its report plug-ins\n");
    log << "created " << installation.Settings().string() << "\n";
  }
  // One database is chosen, in order: the server given now, one recorded earlier, a new host.db,
  // the host.db already there. With a recorded server and no new one, host.db is not created.
  if (serverDemo) {
    const std::string shown = ShownConnectionString(server);
    if (*serverDemo == ServerDemo::Written)
      log << "wrote the demo data into the server database (seed " << demo.seed << ", "
          << demo.employeeCount << " employees, " << demo.year << "-" << demo.month
          << "): " << shown << "\n";
    else
      log << "kept the server database: " << shown << "\n";
    // Recorded after the server has accepted the demo data or been found to hold its tables, so a
    // server that failed is not remembered.
    RecordConnection(installation.System(), server);
    log << "recorded the server connection in "
        << ConnectionRecordPath(installation.System()).string()
        << " (readable by its owner only)\n";
  } else if (ReadRecordedConnection(installation.System())) {
    log << "uses the server connection recorded in "
        << ConnectionRecordPath(installation.System()).string() << "\n";
  } else if (!fs::exists(installation.Database()) &&
             GenerateDemoDatabaseIfAbsent(installation.Database().string(), demo)) {
    log << "created " << installation.Database().string() << " (seed " << demo.seed << ", "
        << demo.employeeCount << " employees, " << demo.year << "-" << demo.month << ")\n";
  } else {
    log << "kept " << installation.Database().string() << "\n";
  }

  WriteSampleTemplates(installation.Model(), log);

  // Must come before the loop: it sets the registry that the servers are registered in.
  UseInstallation(installation);
  for (const auto& library : servers) {
    com::RegisterServer(library.string());
    log << "registered " << library.filename().string() << "\n";
  }
  // Last, because a failure in any step above must still remove the new folders.
  made.Keep();
}

}  // namespace kq::host
